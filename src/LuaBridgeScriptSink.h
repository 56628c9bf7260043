#pragma once

#include "net/PokerServicesScripts.h"

// The web-services controller's messages for the scripts, through the bridge's command handler.
class LuaBridgeScriptSink : public PokerServicesScripts {
public:
    bool hasCommandHandler() override;
    void sendCommandText(const std::string& text) override;
    void sendCommand(const std::string& command) override;
    void sendCommandWithJson(const std::string& command, const Json::Value& value) override;
    void sendError(int code) override;
};
