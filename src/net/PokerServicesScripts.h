#pragma once

#include <string>

#include "engine/base/Installed.h"

namespace Json {
class Value;
}

// What the controller tells the scripts: the script bridge carries it to the scripts' command
// handler and the shell installs it at start (while none is installed, nothing reaches the
// scripts). Engine thread only.
class PokerServicesScripts : public engine::Installed<PokerServicesScripts> {
public:
    virtual ~PokerServicesScripts() = default;

    // False while the scripts have no command handler.
    virtual bool hasCommandHandler() = 0;
    // A whole command text, already written as the bridge would write it.
    virtual void sendCommandText(const std::string& text) = 0;
    virtual void sendCommand(const std::string& command) = 0;
    virtual void sendCommandWithJson(const std::string& command, const Json::Value& value) = 0;
    virtual void sendError(int code) = 0;
};
