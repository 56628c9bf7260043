#pragma once

#include "engine/base/Ref.h"

// The one layout flag: whether start-up chose the tablet design resolution.
class MFLayoutManager : public engine::Ref {
public:
    static MFLayoutManager* sharedManager();

    bool isIPad() const { return isIPad_; }
    void setIsIPad(bool isIPad) { isIPad_ = isIPad; }

private:
    MFLayoutManager() = default;
    bool isIPad_ = false;
};
