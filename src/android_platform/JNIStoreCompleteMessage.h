#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Ref.h"

// Carries the store's answer (inventory or purchase result) from a Java thread to the script
// function that asked for it. A handler id of 0 or less names no function and calls nothing.
class JNIStoreCompleteMessage : public engine::Ref {
public:
    void execute(float dt);

    std::string result;
    std::int32_t handlerId = 0;
};
