#pragma once

#include <json/value.h>

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/lua/ScriptFunction.h"
#include "engine/lua/ToluaFunctionType.h"
#include "mflib/MFNotification.h"

class MFNotification;

// The one place where native code calls into the scripts: the first script, the scripts'
// command handler, script functions by handler id, bus events as named commands, connection
// errors, modal dialogs and the constants the scripts define. Engine thread only.
class LuaBridge : public engine::Ref {
public:
    static LuaBridge* sharedManager();

    // Makes the engine's Lua state (with this program's binding module), the active script
    // engine, the search path "lua" and the global PLATFORM.
    static void initializeLua();

    void initLuaBridge();
    // The reverse of initLuaBridge: the bridge hears nothing more from the bus.
    void stopObservingNotifications();
    void startLua();
    // Both answer 0 when the file was read and ran to its end; otherwise the failure is logged
    // and they answer non-zero.
    int runScript(const char* path);
    int executeScriptFile(const char* path);
    void fireAppReady();

    // Called by the scripts through the binding module.
    static void registerBridgeMessageHandler(LUA_FUNCTION handler);
    static void log(int level, const char* text);

    bool pushFunctionByHandler(int handler);
    int callLuaFunctionWithString(int handler, const std::string& text);
    int callLuaHandleCommand(const std::string& command, const std::string& data);
    int callLuaHandleCommand(const std::string& command);
    int callLuaHandleCommandWithJson(const std::string& command, const Json::Value& value);
    void genericRequestHandler(engine::Ref* answer);
    void sendErrorToLua(int code);
    void showModalDialog(const std::string& title, const std::string& body);
    void showModalDialogType(const std::string& key);
    std::string getLuaConstantValue(const char* key);

    void handleAppDidEnterBackground(MFNotification* notification);
    void handleAppWillEnterForeground(MFNotification* notification);
    void handleSocketReconnect(MFNotification* notification);
    void handleSocketDisconnected(MFNotification* notification);
    void handleSocketConnected(MFNotification* notification);
    void handleSocketSpeedSlow(MFNotification* notification);
    void handleSocketSpeedOK(MFNotification* notification);
    void handleSceneNavigation(MFNotification* notification);
    void handleKeycodeBackPressed(MFNotification* notification);
    void handleShowModalDialog(MFNotification* notification);

    int getCommandHandler() const { return commandHandler_.handler(); }

private:
    LuaBridge();
    static void registerScriptModule();
    struct Registration {
        const char* name;
        SEL_MFNotification handler;
        const char* command;  // sent to the scripts as it is; null where the handler does more
    };
    // Every name the bridge observes on the bus, with its handler and its command.
    static const std::vector<Registration>& registrations();
    // Sends the command of the handler's row, or of its row for this name when it has several.
    void sendCommandOf(SEL_MFNotification handler, const char* name);

    // Replaced by every registration; the earlier function is let go.
    engine::ScriptFunction commandHandler_;
    // Between "APP_DID_ENTER_BACKGROUND" and the "APP_WILL_ENTER_FOREGROUND" that answers it.
    bool inBackground_ = false;
};
