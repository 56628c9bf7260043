#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <json/value.h>

#include "engine/base/Ref.h"
#include "mflib/MFHttpClientDelegate.h"
#include "mflib/MFStringUtils.h"
#include "net/PokerClientDelegate.h"

class AuthServices;
class MFHttpClient;
class MFInvocation;
class MFNotification;
class PokerClient;
class PokerServicesDeviceInfo;

// The web-services controller: knows the web service's address, makes every request to it,
// routes each answer by the request's tag and hands answers to the requester's callback. It
// signs the player in, asks for seats, binds the game connection, passes the game server's
// messages to the scripts and sends the event log. Engine thread only.
// The engine object base comes first: notification selectors are member pointers of it.
class PokerServices : public engine::Ref, public MFHttpClientDelegate, public PokerClientDelegate {
public:
    // Tags of the controller's requests; each says how the answer is handled.
    enum RequestTag {
        kTagEventLog = 1000,
        kTagAutoSeat = 1001,
        kTagPlayNow = 1002,
        kTagSeatAtTable = 1003,
        kTagFacebookSession = 1004,
        kTagGuestSession = 1005,
        kTagRegisterSNGConfig = 1006,
        kTagPersistRequest = 1008,
        kTagRawRequest = 1009,
        kTagGooglePlusSession = 1010,
        kTagYahooSession = 1011,
    };

    static PokerServices* sharedManager();

    void mfHttpClientDidFinish(MFHttpClient* client, int errorCode) override;
    ~PokerServices() override;
    void pokerClientDidReceiveMessage(const PokerClient* client, const google::protobuf::Message* message) override;
    void pokerClientDidFailWithError(int errorType) override;

    // ---- Requests and answers ----
    // Scheme and host of the web service; "https://" is put in front of a bare host.
    std::string getHttpServerAddress() const;
    std::string getBaseRequestURL(const std::string& path) const;
    void makePersistRequest(const std::string& path, const std::string& params, MFInvocation* invocation);
    int makeRawHttpRequest(const std::string& url, const std::string& method, const std::string& params,
                           const std::string& path, bool toFile, MFInvocation* invocation);
    // The device parameters every sign-in and the scripts' start-up context carry.
    void addStandardAuthParams(MFParameterMap& params);
    std::string getPersistAuthToken() const;
    std::string getPlayerID() const;
    std::string standardRequestHandler(MFHttpClient* client, int errorCode, bool connect);
    std::string httpResponseToJson(MFHttpClient* client, int errorCode, const std::string& context);
    void invokeResponseCallbackWithJson(MFHttpClient* client, const std::string& text);
    void invokeResponseCallbackWithRaw(MFHttpClient* client);
    // {"err_code":E,"result":"err","status_code":S} and a line feed.
    static std::string errorResponseJson(int errCode, int statusCode);
    // A string member as it stands, an integer in decimal, anything else empty (logged).
    static std::string jsonValueToString(const Json::Value& value);

    // ---- Sign-in ----
    void requestGuestSession(MFInvocation* invocation);
    void requestFacebookSession(MFInvocation* invocation);
    void requestGooglePlusSession(MFInvocation* invocation);
    void requestYahooSession(MFInvocation* invocation);
    void startPersistSession();
    void requestPersistSession(MFInvocation* invocation);
    void setPlayerAuthInfo(const std::string& playerId, const std::string& authToken);
    void autoLogin();
    void handleAutoLogin(MFNotification* notification);
    void logout();
    void doPersistAuthFailureMessaging(const std::string& result);
    void onUpgradeDialogComplete(engine::Ref* response);
    void onPersistSessionAuthComplete(MFHttpClient* client, int errorCode, int tag);
    bool isLoggedIn() const;
    bool isSocialNetworkUser() const;
    std::string getSocialNetworkType() const;
    AuthServices* getAuthServices() const { return authServices_; }

    // ---- Seats and the game connection ----
    void requestSeatAtTable(std::uint64_t tableId, MFInvocation* invocation);
    void requestPlayNow(const std::string& criteria, MFInvocation* invocation);
    void requestAutoSeat(const std::string& gameKey, const std::string& chips, const std::string& currency,
                         MFInvocation* invocation);
    void requestRegisterSNGConfig(const std::string& sngConfig, MFInvocation* invocation);
    // Connects according to a seat answer; returns the text the script receives.
    std::string filterPersistConnectJSON(const std::string& text);
    void setTableInfo(const std::string& tableId, const std::string& seatId, const std::string& host,
                      std::uint32_t port, bool secure);
    void resetTableData();
    bool bindGameConnection(const std::string& host, std::uint32_t port, bool secure);
    bool connectToTable(const std::string& playerId, const std::string& tableId, bool bind, const std::string& host,
                        std::uint32_t port, bool secure);
    void explicitDisconnectPokerClient();

    PokerClient* getPokerClient() const { return pokerClient_; }
    const std::string& getTableID() const { return tableId_; }
    const std::string& getSeatID() const { return seatId_; }
    // Memory only; the stored seat stays.
    void setSeatID(const std::string& seatId) { seatId_ = seatId; }
    const std::string& getGameHost() const { return gameHost_; }
    std::uint32_t getGamePort() const { return gamePort_; }
    bool isGameSecure() const { return gameSecure_; }

    // ---- Event log ----
    void logSplunkDict(const MFParameterMap* fields);
    void logSplunkStringDict(const std::string& line);
    void logSplunk(const std::string& key, const std::string& value, const std::string& message);
    std::string getCLogHttpServerAddress() const;
    void setupLoggingHost(const Json::Value& profile);

    // The whole text the scripts' command handler receives for one server message, the
    // "POKER_MESSAGE" command with its data; false when the message cannot be converted.
    static bool pokerMessageCommand(const google::protobuf::Message& message, std::size_t pendingActions,
                                    std::string& text);

    // ---- Where the controller's alerts and device values come from ----
    // Alerts are given by their string keys; `onDismiss` (may be null) gets the answer.
    using AlertPresenter = std::function<void(const std::string& titleKey, const std::string& textKey,
                                              const std::vector<std::string>& buttonKeys, MFInvocation* onDismiss)>;
    // Null restores the alert views.
    void setAlertPresenter(AlertPresenter presenter);
    // The system's device values unless a test sets another source (null restores them).
    void setDeviceInfo(PokerServicesDeviceInfo* deviceInfo);

private:
    PokerServices();

    MFHttpClient* createClient(int tag, MFInvocation* invocation);
    void requestSession(int tag, const char* path, MFParameterMap params, MFInvocation* invocation);
    void showAlert(const std::string& titleKey, const std::string& textKey, const std::vector<std::string>& buttonKeys,
                   MFInvocation* onDismiss = nullptr);
    void finishSuccessfulSignIn(const Json::Value& answer, int tag);

    PokerClient* pokerClient_;
    std::string tableId_;
    std::string seatId_;
    std::string gameHost_;
    std::uint32_t gamePort_;
    bool gameSecure_;
    AuthServices* authServices_;
    PokerServicesDeviceInfo* deviceInfo_;
    AlertPresenter alertPresenter_;
};
