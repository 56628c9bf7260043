#pragma once

#include <cstdint>

#include "engine/base/Ref.h"

// Carries a dialog's answer from the Java side to the engine thread, where execute() hands it
// to the alert manager.
class JNIAlertMessage : public engine::Ref {
public:
    void execute(float dt);

    std::uint32_t buttonIndex = 0;
    std::uint32_t callbackId = 0;
};
