/*
 * Carries script calls to the native subsystems: the web-services controller, its poker client,
 * the notification bus and the Android helpers. Null C strings become empty texts and decimal
 * texts become 64-bit ids on the way. No state is kept here; player, table and seat are read from
 * the controller when a call needs them. Play commands check their ids first and send nothing when
 * one is refused. Web requests wrap the script's handler id in an invocation instead, and the
 * answer comes back through the bridge's genericRequestHandler.
 */
#include "LuaBridgeServices.h"

#include <cstdlib>

#include "LuaBridge.h"
#include "LuaBridgeServicesCommands.h"
#include "android_platform/AndroidLog.h"
#include "android_platform/FacebookCalls.h"
#include "android_platform/GooglePlus.h"
#include "android_platform/MFMiscUtils.h"
#include "engine/platform/FileUtils.h"
#include "mflib/MFFileUtils.h"
#include "mflib/MFInvocation.h"
#include "mflib/MFLog.h"
#include "mflib/MFNotificationCenter.h"
#include "mflib/MFString.h"
#include "net/PokerClient.h"
#include "net/PokerServices.h"

namespace {

PokerServices* services() {
    return PokerServices::sharedManager();
}

PokerClient* pokerClient() {
    return services()->getPokerClient();
}

std::uint64_t parseId(const std::string& text) {
    // Text without leading digits gives 0, and "12ab" gives 12. A minus sign is accepted and
    // wraps, so "-1" becomes 18446744073709551615, not 0.
    return std::strtoull(text.c_str(), nullptr, 10);
}

// The ids a table command needs: both must be real ids, "-1" and zero being the scripts' and
// the store's ways of saying "none".
struct TableIds {
    // Members are initialized in the order they are declared, so both texts must stay above the
    // numbers parsed from them.
    std::string playerText = services()->getPlayerID();
    std::string tableText = services()->getTableID();
    std::uint64_t player = parseId(playerText);
    std::uint64_t table = parseId(tableText);

    // The texts are compared as well because a parsed "-1" is a large non-zero number that the
    // zero test would let through.
    bool valid() const { return playerText != "-1" && tableText != "-1" && player != 0 && table != 0; }

    void logInvalid(const char* function) const {
        MFLog(kLogError, __FILE__, __LINE__, "Invalid input for %s. player_id=%s table_id=%s", function,
              playerText.c_str(), tableText.c_str());
    }
};

void sendLoginLine(const char* network) {
    // Callers send this before they start the sign-in, so a line such as
    // "log=login_flow&action=login&sn_type=Guest" records an attempt, not a success.
    services()->logSplunkStringDict(std::string("log=login_flow&action=login&sn_type=") + network);
}

}  // namespace

// ---- What the bridge core asks ----

void LuaBridgeServices::addStandardAuthParams(MFParameterMap& params) {
    services()->addStandardAuthParams(params);
}

std::string LuaBridgeServices::appVersionString() {
    return MFMiscUtils::getAppVersionString();
}

std::string LuaBridgeServices::deviceFriendlyName() {
    return MFMiscUtils::getDeviceFriendlyName();
}

std::string LuaBridgeServices::deviceIdentifier() {
    return MFMiscUtils::getDeviceIdentifier();
}

std::string LuaBridgeServices::deviceLanguage() {
    return MFMiscUtils::getLanguage();
}

void LuaBridgeServices::closeGameConnection() {
    pokerClient()->closeConnection();
}

void LuaBridgeServices::connectToTable(std::uint64_t playerId, std::uint64_t tableId) {
    pokerClient()->connectToTable(playerId, tableId, nullptr, nullptr);
}

MFInvocation* LuaBridgeServices::requestInvocation(LUA_FUNCTION handler) {
    // The shared bridge is the target of each such invocation, so one method takes the answers and
    // the ScriptFunction carried along tells which script function is meant.
    return MFInvocation::createScriptInvocation(LuaBridge::sharedManager(),
                                                callfuncO_selector(LuaBridge::genericRequestHandler),
                                                engine::ScriptFunction(handler));
}

// ---- The class table PokerServices ----

PokerServices* LuaBridgeServices::scriptPokerServices() {
    // The implicit conversion may move the pointer to the Ref part, and the reinterpret_cast then
    // keeps that address. The result is a handle for scripts and must not be used as a
    // PokerServices until socialNetworkTypeOf's casts have undone this.
    engine::Ref* object = services();
    return reinterpret_cast<PokerServices*>(object);
}

std::string LuaBridgeServices::socialNetworkTypeOf(PokerServices* scriptObject) {
    if (!scriptObject) return "";
    // Undoes scriptPokerServices in reverse order: first the true type of the address, then the
    // step back to the whole object. If the Ref part lay 8 bytes in, an object at 0x1000 would be
    // held as 0x1008 and come back here as 0x1000.
    auto* controller = static_cast<PokerServices*>(reinterpret_cast<engine::Ref*>(scriptObject));
    return controller->getSocialNetworkType();
}

// ---- Script plumbing and logging ----

void LuaBridgeServices::logSplunk(std::string& key, std::string& value, std::string& message) {
    services()->logSplunk(key, value, message);
}

void LuaBridgeServices::logSplunkStringDict(std::string& line) {
    services()->logSplunkStringDict(line);
}

void LuaBridgeServices::postNotification(std::string& name) {
    MFNotificationCenter::sharedNotificationCenter()->postNotification(name.c_str());
}

void LuaBridgeServices::nativeCommand(const char* command, const char* argument) {
    // A std::string must not be built from a null pointer, so a missing command or argument is
    // sent as empty text.
    LuaBridgeServicesCommands::postWithArgument(command ? command : "", argument ? argument : "");
}

void LuaBridgeServices::postLogs(std::string&, LUA_FUNCTION handler) {
    char* logFile = currentLogfileName();
    // Without a log file no command is posted, so the handler gets no answer from this call.
    if (!logFile) return;
    // Four fields joined by '&', the handler id first: handler 7 gives "7&postLogs&empty&"
    // followed by the file name.
    const std::string argument = std::to_string(handler) + "&postLogs&empty&" + logFile;
    // The name's buffer belongs to this function and came from malloc; it can go now because the
    // argument holds its own copy.
    std::free(logFile);
    LuaBridgeServicesCommands::postWithArgument("nativeclient.command.postlogs", argument);
}

std::string LuaBridgeServices::getResourceFileAsString(const char* path) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(path ? path : "");
    std::string contents;
    // The order matters: the file is read only once its path has been resolved and found to exist.
    if (fullPath.empty() || !files->isFileExist(fullPath) || !files->getFileData(fullPath, contents)) {
        MFLog(kLogError, __FILE__, __LINE__, "LuaBridge::getResourceFileAsString file not found: %s", path ? path : "");
        // Failure is told by this text and not by an empty string, so scripts have to compare
        // against it.
        return "FILE NOT FOUND";
    }
    return contents;
}

std::string LuaBridgeServices::getDocumentsDirectory() {
    return MFFileUtils::getAppWriteablePath();
}

std::string LuaBridgeServices::getTemporaryPath() {
    return MFFileUtils::getTemporaryPath();
}

double LuaBridgeServices::time() {
    return MFMiscUtils::tickcount();
}

std::string LuaBridgeServices::formatChipAmount(float amount) {
    return MFMiscUtils::formatChipAmount(amount);
}

// ---- Session and account ----

void LuaBridgeServices::loginFacebook() {
    sendLoginLine("Facebook");
    LuaBridgeServicesCommands::post("nativeclient.command.login_facebook");
}

void LuaBridgeServices::loginGooglePlus(LUA_FUNCTION handler) {
    sendLoginLine("Google");
    GooglePlus::showDialog(handler);
}

void LuaBridgeServices::requestGooglePlusSession() {
    // Sharing this path also logs the Google sign-in line. The -1 stands in for a script's handler
    // id, and the session request below carries no invocation either.
    loginGooglePlus(-1);
    services()->requestGooglePlusSession(nullptr);
}

void LuaBridgeServices::requestGuestSession() {
    sendLoginLine("Guest");
    services()->requestGuestSession(nullptr);
}

void LuaBridgeServices::requestPersistSession(LUA_FUNCTION handler) {
    services()->requestPersistSession(requestInvocation(handler));
}

void LuaBridgeServices::requestNewPermissions(const char* permissions, LUA_FUNCTION handler) {
    const std::string text = permissions ? permissions : "";
    // The handler id goes in front of the permissions: handler 12 with "email" gives "12&email".
    // The same request is then also made through the direct Facebook call, which takes the two
    // values separately.
    LuaBridgeServicesCommands::postWithArgument("nativeclient.command.request_new_permissions",
                                                std::to_string(handler) + "&" + text);
    androidRequestFacebookPermissions(text, handler);
}

bool LuaBridgeServices::isSocialNetworkUser() {
    return services()->isSocialNetworkUser();
}

void LuaBridgeServices::logout() {
    services()->logout();
}

std::string LuaBridgeServices::getPlayerID() {
    return services()->getPlayerID();
}

// ---- Table play ----

std::string LuaBridgeServices::getTableID() {
    return services()->getTableID();
}

std::string LuaBridgeServices::getSeatID() {
    return services()->getSeatID();
}

void LuaBridgeServices::setSeatID(std::string& seatId) {
    services()->setSeatID(seatId);
}

std::uint32_t LuaBridgeServices::sendAction(int roundId, std::string& handId, int action, int amount, std::string&) {
    const TableIds ids;
    const std::uint64_t hand = parseId(handId);
    // The hand id is needed too; empty text or "abc" parses to 0 and is refused, and the script
    // gets 0 back.
    if (!ids.valid() || hand == 0) {
        ids.logInvalid("sendAction");
        return 0;
    }
    // The table comes before the player here, the reverse of connectToTable. Both ids have the
    // same type, so the compiler would not notice a swap. The amount keeps its sign when widened:
    // -1 becomes 18446744073709551615.
    return pokerClient()->sendAction(ids.table, ids.player, static_cast<std::uint32_t>(roundId),
                                     static_cast<std::uint32_t>(action),
                                     static_cast<std::uint64_t>(static_cast<std::int64_t>(amount)), hand);
}

std::uint32_t LuaBridgeServices::sendBettingAction(int roundId, std::string& handId, int action, bool allIn,
                                                   std::string&) {
    const TableIds ids;
    const std::uint64_t hand = parseId(handId);
    if (!ids.valid() || hand == 0) {
        ids.logInvalid("sendAction");
        return 0;
    }
    // Takes the all-in flag where sendAction takes an amount, so no chip count is passed from
    // here.
    return pokerClient()->sendBettingAction(ids.table, ids.player, static_cast<std::uint32_t>(roundId),
                                            static_cast<std::uint32_t>(action), hand, allIn);
}

unsigned int LuaBridgeServices::messageIdValue(const std::uint32_t* id) {
    // A null box reads as 0, the same value sendAction returns for a refused call.
    return id ? *id : 0;
}

void LuaBridgeServices::sendSNGRebuyResponse(bool decline, bool extend) {
    const TableIds ids;
    // No hand id is involved, so player and table alone decide whether the response goes out.
    if (!ids.valid()) {
        ids.logInvalid("sendAction");
        return;
    }
    pokerClient()->sendSNGRebuyResponse(ids.table, ids.player, decline, extend);
}

void LuaBridgeServices::sendChat(std::string& text) {
    const TableIds ids;
    if (!ids.valid()) {
        ids.logInvalid("sendChat");
        return;
    }
    pokerClient()->sendChat(ids.table, ids.player, text);
}

void LuaBridgeServices::sendShowHand() {
    const TableIds ids;
    // Only the scripts' "none" is refused here; a zero id is sent as it is.
    if (ids.playerText == "-1" || ids.tableText == "-1") {
        ids.logInvalid("sendShowHand");
        return;
    }
    pokerClient()->sendShowHand(ids.table, ids.player);
}

void LuaBridgeServices::sendPing(double id) {
    // A script number outside the id range is clamped rather than converted undefined.
    constexpr double kLimit = 18446744073709551615.0;
    // Stays 0 for zero, negative numbers and NaN, since NaN fails both comparisons below.
    std::uint64_t value = 0;
    // As a double the limit rounds up to 2^64, the first value that does not fit, so the test must
    // be >= and not >.
    if (id >= kLimit) {
        value = UINT64_MAX;
    } else if (id > 0) {
        // The fraction is dropped: 41.9 is sent as 41.
        value = static_cast<std::uint64_t>(id);
    }
    pokerClient()->sendPing(value);
}

double LuaBridgeServices::getNetworkLatency() {
    return pokerClient()->getNetworkLatency();
}

void LuaBridgeServices::setLatencyCheckTimeout(double timeout) {
    pokerClient()->setLatencyCheckTimeout(timeout);
}

std::string LuaBridgeServices::reconnectTable() {
    PokerServices* controller = services();
    const std::string playerId = controller->getPlayerID();
    const std::string tableId = controller->getTableID();
    const std::string gameServer = controller->getGameHost();
    // Works on the texts without parsing them, so only empty ones are refused; the host must be
    // known as well.
    if (playerId.empty() || tableId.empty() || gameServer.empty()) {
        MFLog(kLogError, __FILE__, __LINE__, "Invalid input for reconnectTable. player_id=%s table_id=%s gameserver=%s",
              playerId.c_str(), tableId.c_str(), gameServer.c_str());
        return "0";
    }
    const bool connected = controller->connectToTable(playerId, tableId, true, gameServer, controller->getGamePort(),
                                                      controller->isGameSecure());
    // Scripts get text, not a boolean, and in Lua "0" is true, so they must compare it with "1".
    return connected ? "1" : "0";
}

void LuaBridgeServices::explicitDisconnectSocket() {
    // Goes through the controller, whereas closeGameConnection calls the client directly.
    services()->explicitDisconnectPokerClient();
}

// ---- Web requests and seating ----

void LuaBridgeServices::requestPlayNow(const char* criteria, LUA_FUNCTION handler) {
    services()->requestPlayNow(criteria ? criteria : "", requestInvocation(handler));
}

// The id is passed on unchecked: -1 reaches the controller as 18446744073709551615.
void LuaBridgeServices::requestSeatAtTable(int tableId, LUA_FUNCTION handler) {
    // Widened with its sign, as the scripts' number was.
    services()->requestSeatAtTable(static_cast<std::uint64_t>(static_cast<std::int64_t>(tableId)),
                                   requestInvocation(handler));
}

void LuaBridgeServices::registerSNGConfig(const char* sngConfig, LUA_FUNCTION handler) {
    services()->requestRegisterSNGConfig(sngConfig ? sngConfig : "", requestInvocation(handler));
}

void LuaBridgeServices::requestAutoSeat(const char* gameKey, const char* chips, const char* currency,
                                        LUA_FUNCTION handler) {
    // Chips stay text all the way; nothing here parses them or checks their range.
    services()->requestAutoSeat(gameKey ? gameKey : "", chips ? chips : "", currency ? currency : "",
                                requestInvocation(handler));
}

void LuaBridgeServices::makePersistRequest(std::string& path, std::string& params, LUA_FUNCTION handler) {
    services()->makePersistRequest(path, params, requestInvocation(handler));
}

void LuaBridgeServices::makeRawHttpRequest(std::string& url, std::string& method, std::string& params,
                                           std::string& path, bool toFile, LUA_FUNCTION handler) {
    // The path is handed over even when toFile is false, so what becomes of it is up to the
    // controller.
    services()->makeRawHttpRequest(url, method, params, path, toFile, requestInvocation(handler));
}
