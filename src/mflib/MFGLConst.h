#pragma once

#include "engine/base/Ref.h"

// GL constants the scripts need for blend functions.
class MFGLConst : public engine::Ref {
public:
    static int glOne();
};
