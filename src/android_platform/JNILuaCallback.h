#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Ref.h"

// Carries a text for one script function (by handler id) from the Java side to the engine
// thread; handler id 0 calls nothing.
class JNILuaCallback : public engine::Ref {
public:
    void execute(float dt);

    std::string text;
    std::int32_t handlerId = 0;
};
