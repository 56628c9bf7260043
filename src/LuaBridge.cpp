/*
 * Carries messages between the native side and the Lua scripts. Notifications reach handler
 * methods through one registration table, and most of these send a command as JSON text to the
 * single Lua function the scripts registered; the answer to an individual request goes to the
 * function whose handler id came with it. initializeLua prepares the engine, and startLua then
 * runs the first script and sends the app context. A command sent before the scripts have
 * registered their function is logged and dropped.
 */
#include "LuaBridge.h"

#include <json/writer.h>

#include <cstdlib>
#include <cstring>

#include "LuaBridgeServices.h"
#include "ScriptWorkbench.h"
#include "engine/base/Dictionary.h"
#include "engine/base/String.h"
#include "engine/lua/LuaEngine.h"
#include "engine/lua/LuaStackGuard.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefaults.h"
#include "mflib/MFLog.h"
#include "mflib/MFNotificationCenter.h"
#include "mflib/MFStringUtils.h"

// Generated from MoorExtensions.pkg at build time.
int tolua_MoorExtensions_open(lua_State* state);

namespace {

constexpr const char* kNoOffersKey = "notification.modal_dialog.no_offers";

lua_State* luaState() {
    return engine::LuaEngine::defaultEngine()->getLuaStack()->getLuaState();
}

std::string compactJson(const Json::Value& value) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    Json::FastWriter writer;
    writer.omitEndingLineFeed();
#pragma GCC diagnostic pop
    return writer.write(value);
}

// Any other code still reaches the scripts as its number, next to the text ERR_UNKNOWN.
const char* errorStringFor(int code) {
    switch (code) {
        case -1: return "ERR_NO_INTERNET";
        case -2: return "ERR_NO_FACEBOOK";
        case -3: return "ERR_CONNECTING_SERVER";
        default: return "ERR_UNKNOWN";
    }
}

}  // namespace

// Created on first use and never deleted, so the pointer registered with the notification center
// stays valid until the process ends.
LuaBridge* LuaBridge::sharedManager() {
    static LuaBridge* instance = new LuaBridge();
    return instance;
}

LuaBridge::LuaBridge() {
    registerScriptModule();
}

// Runs in the constructor and again in initializeLua, there ahead of defaultEngine(), so the
// opener of the generated bindings is already set when the engine is fetched.
void LuaBridge::registerScriptModule() {
    engine::LuaEngine::setProgramModule(&tolua_MoorExtensions_open);
}

void LuaBridge::initializeLua() {
    registerScriptModule();
    engine::LuaEngine* luaEngine = engine::LuaEngine::defaultEngine();
    engine::ScriptEngineManager::sharedManager()->setScriptEngine(luaEngine);
    engine::FileUtils::getInstance()->setSearchPaths({"lua"});
    // Set before startLua runs the first script, so the scripts can read the global PLATFORM from
    // their first line.
    luaEngine->executeString("PLATFORM=\"android\"");
}

// One table drives adding observers, removing them and finding the command to send, so a new row
// takes effect in all three. A null command means that sendCommandOf skips the row and its handler
// does its own work. The table is built once, so the returned reference stays valid.
const std::vector<LuaBridge::Registration>& LuaBridge::registrations() {
    // Registered in this order; the scene-navigation rows are also compared in this order.
    static const std::vector<Registration> registrations = {
        {"notification.sys.did_enter_background", notification_selector(LuaBridge::handleAppDidEnterBackground),
         "APP_DID_ENTER_BACKGROUND"},
        {"notification.sys.will_enter_foreground", notification_selector(LuaBridge::handleAppWillEnterForeground),
         "APP_WILL_ENTER_FOREGROUND"},
        {"notification.comm.socket_reconnect", notification_selector(LuaBridge::handleSocketReconnect), nullptr},
        {"notification.comm.socket_disconnected", notification_selector(LuaBridge::handleSocketDisconnected),
         "SOCKET_DISCONNECTED"},
        {"notification.comm.socket_connected", notification_selector(LuaBridge::handleSocketConnected),
         "SOCKET_CONNECTED"},
        // The poker client reports congestion under these names.
        {"SOCKET_SPEED_SLOW", notification_selector(LuaBridge::handleSocketSpeedSlow), "SOCKET_SPEED_SLOW"},
        {"SOCKET_SPEED_OK", notification_selector(LuaBridge::handleSocketSpeedOK), "SOCKET_SPEED_OK"},
        {"notification.navigatescene.landing", notification_selector(LuaBridge::handleSceneNavigation), "GO_LANDING"},
        {"notification.navigatescene.landing.needsLogin", notification_selector(LuaBridge::handleSceneNavigation),
         "LANDING_NEED_LOGIN"},
        {"notification.navigatescene.lobby", notification_selector(LuaBridge::handleSceneNavigation), "GO_LOBBY"},
        {"notification.navigatescene.table", notification_selector(LuaBridge::handleSceneNavigation), "GO_TABLE"},
        {"notification.navigatescene.coldreconnect", notification_selector(LuaBridge::handleSceneNavigation),
         "GO_COLD_RECONNECT"},
        {"notification.keycodeback.pressed", notification_selector(LuaBridge::handleKeycodeBackPressed),
         "KEYCODE_BACK_PRESSED"},
        // The command carries the dialog's texts, so its handler sends it itself.
        {"notification.modal_dialog", notification_selector(LuaBridge::handleShowModalDialog), nullptr},
    };
    return registrations;
}

// Sends the command of the first row that matches, and nothing if none does. A null name accepts
// any row of the handler, which suits handlers with a single row. Names are compared whole, so
// "notification.navigatescene.landing" does not match the longer ".landing.needsLogin" row.
void LuaBridge::sendCommandOf(SEL_MFNotification handler, const char* name) {
    for (const Registration& registration : registrations()) {
        if (registration.handler != handler || !registration.command) continue;
        if (name && std::strcmp(name, registration.name) != 0) continue;
        callLuaHandleCommand(registration.command);
        return;
    }
}

void LuaBridge::initLuaBridge() {
    // Starting out as foreground means a foreground notification is ignored until one for the
    // background has been seen.
    inBackground_ = false;
    MFNotificationCenter* center = MFNotificationCenter::sharedNotificationCenter();
    for (const Registration& registration : registrations()) {
        center->addObserver(this, registration.handler, registration.name);
    }
}

void LuaBridge::stopObservingNotifications() {
    MFNotificationCenter* center = MFNotificationCenter::sharedNotificationCenter();
    for (const Registration& registration : registrations()) center->removeObserver(this, registration.name);
}

void LuaBridge::startLua() {
    // The context still goes out: a script that failed late may have registered its handler.
    if (runScript("lua/init.lua") != 0) MFLog(kLogError, __FILE__, __LINE__, "The first script did not run to its end");
    fireAppReady();
}

// The path is resolved through the engine's search paths first; a null path becomes an empty name.
int LuaBridge::runScript(const char* path) {
    const std::string fullPath = engine::FileUtils::getInstance()->fullPathForFilename(path ? path : "");
    return executeScriptFile(fullPath.c_str());
}

// Returns -1 when the file cannot be read or is empty, otherwise the result of running the code.
// startLua takes anything but 0 as a failure.
int LuaBridge::executeScriptFile(const char* path) {
    std::string code;
    if (!path || !engine::FileUtils::getInstance()->getFileData(path, code) || code.empty()) {
        MFLog(kLogError, __FILE__, __LINE__, "Failed to load lua file=%s", path ? path : "");
        return -1;
    }
    // Lua takes a chunk name starting with "@" as a file name, so its error messages show the path
    // and line instead of a piece of the source.
    return engine::LuaEngine::defaultEngine()->getLuaStack()->executeString(code, std::string("@") + path);
}

// The flags travel as the strings "0" and "1". Lua counts the string "0" as true, so scripts have
// to compare the value and not just test it.
void LuaBridge::fireAppReady() {
    MFParameterMap params;
    LuaBridgeServices::addStandardAuthParams(params);
    params["debug"] = "0";
    params["adhoc"] = "1";
    params["developer_debug"] = "0";
    params["version"] = LuaBridgeServices::appVersionString();
    params["name_hint"] = LuaBridgeServices::deviceFriendlyName();
    params["d_id"] = LuaBridgeServices::deviceIdentifier();
    params["language"] = LuaBridgeServices::deviceLanguage();
    Json::Value context(Json::objectValue);
    for (const auto& [key, value] : params) context[key] = value;
    callLuaHandleCommandWithJson("APP_CONTEXT_READY", context);
}

// There is one handler for all commands; registering another replaces it.
void LuaBridge::registerBridgeMessageHandler(LUA_FUNCTION handler) {
    sharedManager()->commandHandler_ = engine::ScriptFunction(handler);
}

void LuaBridge::log(int level, const char* text) {
    // The text goes through "%s" so that percent signs in a script's message are not read as
    // format directives.
    MFLog(level, "", 0, "%s", text ? text : "");
}

// On success the function is left on top of the Lua stack for the caller. On failure the one value
// left by the attempt is popped, so the caller finds the stack as it was.
bool LuaBridge::pushFunctionByHandler(int handler) {
    lua_State* state = luaState();
    if (engine::LuaEngine::defaultEngine()->getLuaStack()->pushFunctionByHandler(handler)) return true;
    MFLog(kLogError, __FILE__, __LINE__, "[LUA ERROR] function refid '%d' does not reference a Lua function", handler);
    lua_pop(state, 1);
    return false;
}

// The guard is created before the argument is pushed, so the stack height it starts from does not
// include it. The outcome of the script function is not passed on: the return value is 0 in every
// case.
int LuaBridge::callLuaFunctionWithString(int handler, const std::string& text) {
    engine::LuaStack* stack = engine::LuaEngine::defaultEngine()->getLuaStack();
    engine::LuaStackGuard guard(stack->getLuaState());
    stack->pushString(text);
    stack->executeFunctionByHandler(handler, 1);
    return 0;
}

// The command GO_LOBBY with empty data becomes {"message":"GO_LOBBY"}; with the data {"a":1} the
// object gains a "data" member holding that object, not a string. Since nothing is escaped, the
// command must hold no quotes or backslashes, and the data must be complete JSON.
int LuaBridge::callLuaHandleCommand(const std::string& command, const std::string& data) {
    if (!commandHandler_) {
        MFLog(kLogWarning, __FILE__, __LINE__, "No Lua handler registered. command=%s data=%s", command.c_str(),
              data.c_str());
        return 0;
    }
    // Plain concatenation: the data is JSON text already, and the command is sent as given.
    std::string text;
    // The fixed pieces add up to 23 characters, so 24 spares the string from growing while it is
    // put together.
    text.reserve(command.size() + data.size() + 24);
    text += "{\"message\":\"";
    text += command;
    text += '"';
    if (!data.empty()) {
        text += ", \"data\":";
        text += data;
    }
    text += '}';
    return callLuaFunctionWithString(commandHandler_.handler(), text);
}

int LuaBridge::callLuaHandleCommand(const std::string& command) {
    return callLuaHandleCommand(command, std::string());
}

int LuaBridge::callLuaHandleCommandWithJson(const std::string& command, const Json::Value& value) {
    // Checked here as well as in the method called below, so that the value is not serialized when
    // nobody is listening.
    if (!commandHandler_) {
        MFLog(kLogError, __FILE__, __LINE__, "No Lua handler registered. command=%s", command.c_str());
        return 0;
    }
    return callLuaHandleCommand(command, compactJson(value));
}

// Ends a request begun by a script: "user_info" brings back the handler id as decimal text, so
// "42" calls function 42 with the "data" text. The answer goes straight to that function, without
// the message envelope of the commands.
void LuaBridge::genericRequestHandler(engine::Ref* answer) {
    auto* dictionary = dynamic_cast<engine::Dictionary*>(answer);
    const std::string userInfo = dictionary ? dictionary->stringForKey("user_info") : std::string();
    const std::string data = dictionary ? dictionary->stringForKey("data") : std::string();
    const int handler = static_cast<int>(std::strtol(userInfo.c_str(), nullptr, 10));
    callLuaFunctionWithString(handler, data);
}

// For -3 the data is {"error":-3,"error_str":"ERR_CONNECTING_SERVER"}.
void LuaBridge::sendErrorToLua(int code) {
    Json::Value error(Json::objectValue);
    error["error"] = code;
    error["error_str"] = errorStringFor(code);
    callLuaHandleCommandWithJson("POKER_CONNECTION_ERROR", error);
}

void LuaBridge::showModalDialog(const std::string& title, const std::string& body) {
    Json::Value dialog(Json::objectValue);
    dialog["title"] = title;
    dialog["body"] = body;
    callLuaHandleCommandWithJson("MODAL_DIALOG", dialog);
}

// Maps a key to fixed texts. An unknown key is only logged, so a new kind of dialog needs its own
// branch here.
void LuaBridge::showModalDialogType(const std::string& key) {
    if (key == kNoOffersKey) {
        showModalDialog("No Offers Available", "Sorry, there are no offers available at this time.");
        return;
    }
    MFLog(kLogError, __FILE__, __LINE__, "No modal dialog key: %s", key.c_str());
}

// Asks the scripts' global function getConstantValue for a value. An empty string stands for a
// failed call, for a result that is neither string nor number, and for a constant that really is
// empty; callers cannot tell these apart.
std::string LuaBridge::getLuaConstantValue(const char* key) {
    engine::LuaStack* stack = engine::LuaEngine::defaultEngine()->getLuaStack();
    lua_State* state = stack->getLuaState();
    engine::LuaStackGuard guard(state);
    lua_getglobal(state, "getConstantValue");
    stack->pushString(key ? key : "");
    // Protected: a missing or failing getConstantValue must not end the process.
    if (stack->executeFunction(1) != 0) return std::string();
    const int type = lua_type(state, -1);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) return std::string();
    size_t length = 0;
    // A number is converted to text, so 5 comes back as "5". The pointer belongs to Lua and holds
    // only while the value is on the stack, so the text is copied before the guard goes out of
    // scope; using the length keeps any NUL bytes inside it.
    const char* text = lua_tolstring(state, -1, &length);
    return std::string(text, length);
}

// The scripts are told before the game connection is closed, so their handler runs while it has
// not yet been closed here.
void LuaBridge::handleAppDidEnterBackground(MFNotification*) {
    inBackground_ = true;
    sendCommandOf(notification_selector(LuaBridge::handleAppDidEnterBackground), nullptr);
    LuaBridgeServices::closeGameConnection();
}

// A return from the background announces itself twice on a device, once with the new drawing
// surface and once with the resume, in either order; the scripts hear it once per background.
void LuaBridge::handleAppWillEnterForeground(MFNotification*) {
    if (!inBackground_) {
        MFLog(kLogInfo, __FILE__, __LINE__, "Already in the foreground: APP_WILL_ENTER_FOREGROUND not sent again");
        return;
    }
    // Cleared before the command goes out, so a second announcement raised while the scripts
    // handle this one is already ignored.
    inBackground_ = false;
    sendCommandOf(notification_selector(LuaBridge::handleAppWillEnterForeground), nullptr);
}

// Goes back to the last table from the saved preferences without telling the scripts; its row in
// the table has no command.
void LuaBridge::handleSocketReconnect(MFNotification*) {
    engine::UserDefaults* defaults = engine::UserDefaults::getInstance();
    const std::string playerId = defaults->getStringForKey("pref.player_id");
    const std::string tableId = defaults->getStringForKey("pref.last_table_id");
    MFLog(kLogInfo, __FILE__, __LINE__, "Reconnect signal with player_id=%s table_id=%s", playerId.c_str(),
          tableId.c_str());
    // Both ids are needed: without a saved player or table there is nothing to return to. They are
    // parsed below as unsigned 64-bit decimals, wide enough for ids beyond the range of int.
    if (playerId.empty() || tableId.empty()) return;
    LuaBridgeServices::connectToTable(std::strtoull(playerId.c_str(), nullptr, 10),
                                      std::strtoull(tableId.c_str(), nullptr, 10));
}

void LuaBridge::handleSocketDisconnected(MFNotification*) {
    sendCommandOf(notification_selector(LuaBridge::handleSocketDisconnected), nullptr);
}

void LuaBridge::handleSocketConnected(MFNotification*) {
    sendCommandOf(notification_selector(LuaBridge::handleSocketConnected), nullptr);
}

void LuaBridge::handleSocketSpeedSlow(MFNotification*) {
    sendCommandOf(notification_selector(LuaBridge::handleSocketSpeedSlow), nullptr);
}

void LuaBridge::handleSocketSpeedOK(MFNotification*) {
    sendCommandOf(notification_selector(LuaBridge::handleSocketSpeedOK), nullptr);
}

void LuaBridge::handleSceneNavigation(MFNotification* notification) {
    // Without a name there is no scene to go to.
    if (!notification || !notification->getNotificationID()) return;
    // Five rows share this handler, so the name has to go along: a null name would send
    // GO_LANDING, the first of them, for every scene.
    sendCommandOf(notification_selector(LuaBridge::handleSceneNavigation), notification->getNotificationID());
}

void LuaBridge::handleKeycodeBackPressed(MFNotification*) {
    // A key that dismissed the script error panel was meant for the panel, not the game.
    if (ScriptWorkbench::shared()->takeBackKey()) return;
    sendCommandOf(notification_selector(LuaBridge::handleKeycodeBackPressed), nullptr);
}

void LuaBridge::handleShowModalDialog(MFNotification* notification) {
    // The notification's user info is expected to be the dialog key as an engine string. The cast
    // gives null both for absent user info and for an object of another type, so one check covers
    // both.
    auto* key = notification ? dynamic_cast<engine::String*>(notification->getUserInfo()) : nullptr;
    if (!key) {
        MFLog(kLogInfo, __FILE__, __LINE__, "missing modalDialogKey");
        return;
    }
    showModalDialogType(key->str());
}
