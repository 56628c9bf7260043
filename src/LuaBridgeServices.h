#pragma once

#include <cstdint>
#include <string>

#include "engine/lua/ToluaFunctionType.h"
#include "engine/render/Geometry.h"
#include "mflib/MFStringUtils.h"

class MFInvocation;
class PokerServices;

// The scripts' class table `LuaBridge`: what a script can ask of the native core (sign-in,
// seats, play, web requests, logging, device services), and what the bridge itself asks of
// the web-services controller and the device. Every function forwards to the subsystem that
// does the work, so the bridge reaches no other subsystem's internals. Engine thread only.
//
// Texts the scripts pass by reference come back to them after the result (tolua++ returns a
// non-const reference argument again), which is why those parameters are not const.
class LuaBridgeServices {
public:
    // ---- What the bridge core asks ----
    static void addStandardAuthParams(MFParameterMap& params);
    static std::string appVersionString();
    static std::string deviceFriendlyName();
    static std::string deviceIdentifier();
    static std::string deviceLanguage();
    static void closeGameConnection();
    static void connectToTable(std::uint64_t playerId, std::uint64_t tableId);

    // ---- Script plumbing and logging ----
    static void logSplunk(std::string& key, std::string& value, std::string& message);
    static void logSplunkStringDict(std::string& line);
    static void postNotification(std::string& name);
    static void nativeCommand(const char* command, const char* argument);
    static void postLogs(std::string& unused, LUA_FUNCTION handler);
    static std::string getResourceFileAsString(const char* path);
    static std::string getDocumentsDirectory();
    static std::string getTemporaryPath();
    static double time();
    static std::string formatChipAmount(float amount);

    // ---- Session and account ----
    static void loginFacebook();
    static void loginGooglePlus(LUA_FUNCTION handler);
    static void requestGooglePlusSession();
    static void requestGuestSession();
    static void requestPersistSession(LUA_FUNCTION handler);
    static void requestNewPermissions(const char* permissions, LUA_FUNCTION handler);
    static bool isSocialNetworkUser();
    static void logout();
    static std::string getPlayerID();

    // ---- Table play ----
    static std::string getTableID();
    static std::string getSeatID();
    static void setSeatID(std::string& seatId);
    static std::uint32_t sendAction(int roundId, std::string& handId, int action, int amount, std::string& unused);
    static std::uint32_t sendBettingAction(int roundId, std::string& handId, int action, bool allIn,
                                           std::string& unused);
    static void sendSNGRebuyResponse(bool decline, bool extend);
    static void sendChat(std::string& text);
    static void sendShowHand();
    static void sendPing(double id);
    static double getNetworkLatency();
    static void setLatencyCheckTimeout(double timeout);
    static std::string reconnectTable();
    static void explicitDisconnectSocket();
    // The number inside a boxed message id.
    static unsigned int messageIdValue(const std::uint32_t* id);

    // ---- Web requests and seating ----
    static void requestPlayNow(const char* criteria, LUA_FUNCTION handler);
    static void requestSeatAtTable(int tableId, LUA_FUNCTION handler);
    static void registerSNGConfig(const char* sngConfig, LUA_FUNCTION handler);
    static void requestAutoSeat(const char* gameKey, const char* chips, const char* currency, LUA_FUNCTION handler);
    static void makePersistRequest(std::string& path, std::string& params, LUA_FUNCTION handler);
    static void makeRawHttpRequest(std::string& url, std::string& method, std::string& params, std::string& path,
                                   bool toFile, LUA_FUNCTION handler);

    // ---- Device and platform services ----
    static std::string getVersionInfo();
    static std::string getAppName();
    static bool isPushNotificationsEnabled();
    static std::string getFileMd5(const char* path);
    static bool downloadContentsFrom(const char* url, const char* path);
    static void playVibrationSound();
    static void keycodeBackPressConfirmed();
    static void enableScreenIdleTimeout(bool enable);
    static void sendUserSignificantEvent();
    static void openDebugView();
    static void openAppStoreLink();
    static void openURLInExternalBrowser(const char* url);
    static void openWebviewPopup(const char* path, LUA_FUNCTION handler);
    static void closeWebviewPopup();
    static void openGiftingDialog(const char* text1, const char* text2, const char* text3, LUA_FUNCTION handler);
    static void sendEmail(const char* text1, const char* text2, LUA_FUNCTION handler);
    static void sendSMS(const char* text, LUA_FUNCTION handler);
    static void updateLocalNotifications(std::string& text);
    static void share(std::string& text1, std::string& text2, std::string& text3, std::string& text4,
                      std::string& text5, const engine::Point* point, LUA_FUNCTION handler);

    // ---- Partner and social services ----
    static bool partnerManagerAvailable();
    static void partnerManagerInit(std::string& configuration);
    static void partnerManagerShowOffers(std::string& text1, std::string& text2, std::string& text3,
                                         LUA_FUNCTION handler);
    static void partnerManagerShowPartner(std::string& text1, std::string& text2, std::string& text3,
                                          LUA_FUNCTION handler);
    static void ngageCommand(const char* text);
    // The value of a debug key ("" when unset), so demo and test scripts can follow switches.
    static std::string getDebugKey(const char* key);

    // ---- No effect on this platform ----
    static void setAppBadgeCount(int count);
    static void setDebugKey(const char* key, const char* value);
    static void debugStr(const char* text);
    static void reloadFromServer(const char* text1, const char* text2, const char* text3);
    static void testCrash();
    static void showAppRatingDialog();
    static void resetDevice();

    // ---- The class table PokerServices ----
    // The controller as the scripts hold it: the address of its Ref part, typed as the class.
    static PokerServices* scriptPokerServices();
    static std::string socialNetworkTypeOf(PokerServices* scriptObject);

    // The callback of a request made for a script: the bridge's generic request handler with
    // the handler id as decimal text (autoreleased).
    static MFInvocation* requestInvocation(LUA_FUNCTION handler);
};
