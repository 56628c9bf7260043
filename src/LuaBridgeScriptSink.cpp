/*
 * Passes messages on to the shared LuaBridge, which is looked up again on each call, so nothing is
 * cached here.
 */
#include "LuaBridgeScriptSink.h"

#include "LuaBridge.h"

bool LuaBridgeScriptSink::hasCommandHandler() {
    // An id of 0 counts as no command handler.
    return LuaBridge::sharedManager()->getCommandHandler() != 0;
}

void LuaBridgeScriptSink::sendCommandText(const std::string& text) {
    LuaBridge* bridge = LuaBridge::sharedManager();
    // The text goes out whole, without a separate command name.
    bridge->callLuaFunctionWithString(bridge->getCommandHandler(), text);
}

void LuaBridgeScriptSink::sendCommand(const std::string& command) {
    LuaBridge::sharedManager()->callLuaHandleCommand(command);
}

void LuaBridgeScriptSink::sendCommandWithJson(const std::string& command, const Json::Value& value) {
    LuaBridge::sharedManager()->callLuaHandleCommandWithJson(command, value);
}

void LuaBridgeScriptSink::sendError(int code) {
    LuaBridge::sharedManager()->sendErrorToLua(code);
}
