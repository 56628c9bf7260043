#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Ref.h"

// Carries a Yahoo connect answer of the Java side (success or failure) to the engine thread,
// where it reaches the scripts, the stored preferences and the web-services controller.
class JNIYahooConnectMessage : public engine::Ref {
public:
    void execute(float dt);

    bool connected = false;
    std::int32_t handlerId = 0;
    std::string yahooId;
    std::string gamerName;
    std::string avatarUrl;
    std::string error;
};
