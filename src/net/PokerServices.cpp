/*
 * Builds the HTTP side of the client's services around one shared object, which also owns the game
 * connection and the login services. A request goes out through a client made by createClient,
 * which carries a tag and the caller's invocation. When it finishes, mfHttpClientDidFinish picks a
 * handler by that tag, the answer or a generated error JSON goes to the invocation, and the client
 * is released. Device data and alert display sit behind replaceable members that fall back to the
 * built-in ones.
 */
#include "net/PokerServices.h"

#include "AuthServices.h"
#include "DeploymentSettings.h"
#include "engine/base/Dictionary.h"
#include "engine/platform/UserDefaults.h"
#include "mflib/MFHttpClient.h"
#include "mflib/MFInvocation.h"
#include "mflib/MFLocalStrings.h"
#include "mflib/MFLog.h"
#include "mflib/MFNotificationCenter.h"
#include "mflib/MFString.h"
#include "net/PokerClient.h"
#include "net/PokerServicesAnswers.h"
#include "net/PokerServicesCollaborators.h"
#include "net/PokerServicesDeviceInfo.h"

namespace {

// Sent both by addStandardAuthParams and by makePersistRequest, so the two kinds of request name
// the same application id.
constexpr const char* kClientAppId = "2";
constexpr const char* kClientAppName = "Rivermark";
constexpr const char* kProtocolVersion = "31";
constexpr std::uint32_t kInitialGamePort = 443;

// A key that was never stored reads as an empty string, so callers can't tell a missing value from
// an empty one.
std::string storedString(const char* key) {
    return engine::UserDefaults::getInstance()->getStringForKey(key, "");
}

// Takes localization keys, not display text. Missing buttons are passed on as empty strings, and
// keys after the second are ignored.
void presentAlertView(const std::string& titleKey, const std::string& textKey,
                      const std::vector<std::string>& buttonKeys, MFInvocation* onDismiss) {
    const std::string first = buttonKeys.empty() ? std::string() : _MFLocalizedString(buttonKeys[0].c_str());
    const std::string second = buttonKeys.size() < 2 ? std::string() : _MFLocalizedString(buttonKeys[1].c_str());
    PokerServicesCollaborators::showAlertView(_MFLocalizedString(titleKey.c_str()), _MFLocalizedString(textKey.c_str()),
                                              first, second, onDismiss);
}

}  // namespace

// Created on the first call and never deleted, so the pointer stays valid until the process ends.
PokerServices* PokerServices::sharedManager() {
    static PokerServices* services = new PokerServices();
    return services;
}

// The poker client starts with the reference that new gives it, which the destructor releases. The
// game host begins as the web service host.
PokerServices::PokerServices()
    : pokerClient_(new PokerClient()),
      gameHost_(DeploymentSettings::sharedManager()->webServiceHost()),
      gamePort_(kInitialGamePort),
      gameSecure_(false),
      authServices_(new AuthServices()),
      deviceInfo_(PokerServicesDeviceInfo::systemDeviceInfo()),
      alertPresenter_(presentAlertView) {
    pokerClient_->init();
    MFNotificationCenter::sharedNotificationCenter()->addObserver(this,
                                                                  notification_selector(PokerServices::handleAutoLogin),
                                                                  "notification.command.autologin");
}

PokerServices::~PokerServices() {
    pokerClient_->release();
}

// Null brings the system device back, so addStandardAuthParams can dereference the member without
// a check.
void PokerServices::setDeviceInfo(PokerServicesDeviceInfo* deviceInfo) {
    deviceInfo_ = deviceInfo ? deviceInfo : PokerServicesDeviceInfo::systemDeviceInfo();
}

// An empty presenter restores the built-in alert, so showAlert has something to call.
void PokerServices::setAlertPresenter(AlertPresenter presenter) {
    alertPresenter_ = presenter ? std::move(presenter) : AlertPresenter(presentAlertView);
}

void PokerServices::showAlert(const std::string& titleKey, const std::string& textKey,
                              const std::vector<std::string>& buttonKeys, MFInvocation* onDismiss) {
    alertPresenter_(titleKey, textKey, buttonKeys, onDismiss);
}

std::string PokerServices::getHttpServerAddress() const {
    const std::string& host = DeploymentSettings::sharedManager()->webServiceHost();
    // Only the first four characters are compared, so an address that already names http or https
    // is kept as it is, while a bare host gets https in front.
    if (host.compare(0, 4, "http") == 0) return host;
    return "https://" + host;
}

// Joins the two parts unchanged: the path has to bring its own leading slash.
std::string PokerServices::getBaseRequestURL(const std::string& path) const {
    return getHttpServerAddress() + path;
}

std::string PokerServices::getPersistAuthToken() const {
    return storedString("pref.persist_auth_token");
}

std::string PokerServices::getPlayerID() const {
    return storedString("pref.player_id");
}

bool PokerServices::isLoggedIn() const {
    return authServices_->isLoggedIn();
}

bool PokerServices::isSocialNetworkUser() const {
    return authServices_->isSocialNetworkUser();
}

std::string PokerServices::getSocialNetworkType() const {
    return authServices_->getSocialNetworkType();
}

// The invocation travels as the client's user info, where fireInvocation finds it again. Returns
// null when no client could be made, and callers then send nothing.
MFHttpClient* PokerServices::createClient(int tag, MFInvocation* invocation) {
    MFHttpClient* client = MFHttpClient::create(tag);
    if (!client) return nullptr;
    client->retain();  // released when the answer has been handled
    client->delegate = this;
    client->setUserInfo(invocation);
    return client;
}

// Adds to the caller's map: entries under the same keys are overwritten, others stay.
void PokerServices::addStandardAuthParams(MFParameterMap& params) {
    PokerServicesDeviceInfo& device = *deviceInfo_;
    params["os"] = device.getOSType();
    params["os_version"] = device.getOSVersion();
    params["d_type"] = device.isTablet() ? "tablet" : "phone";
    params["campaign"] = "";
    params["affiliate"] = "";
    params["tracker"] = "";
    params["protocol"] = "1";
    params["ver"] = kProtocolVersion;
    params["client_app_id"] = kClientAppId;
    params["client_app_name"] = kClientAppName;
    params["ate"] = device.isIOSAdTrackingEnabled() ? "1" : "0";
    // Read once because the same hash is sent under two keys, guid and d_sig.
    const std::string uuidHash = device.getAppUUIDHash();
    params["guid"] = uuidHash;
    params["imei"] = device.getIMEI();
    params["pn_device_id"] = storedString("pref.pn_device_id");
    params["model"] = device.getDeviceModel();
    const std::string storeType = device.getStoreType();
    params["store_type"] = storeType;
    params["asid"] = "";
    params["ifdg"] = device.getAdvertiserID();
    // For other stores these two keys are left out altogether, not sent empty.
    if (storeType == "amazon") {
        params["odin"] = device.getODIN1();
        params["modin"] = device.getMD5ODIN();
    }
    params["anid"] = device.getAndroidID();
    params["hdid"] = device.getMD5WifiMacAddress();
    const std::string macAddress = device.getWifiMacAddress();
    params["mac_address_sha1"] = device.getSHA1HashString(macAddress);
    params["mac_address_sha256"] = device.getSHA256HashString(macAddress);
    params["d_id"] = device.getDeviceIdentifier();
    params["name_hint"] = device.getDeviceFriendlyName();
    params["d_code"] = device.getAppUUID();
    params["d_sig"] = uuidHash;
    params["is_c"] = device.isCompromised() ? "1" : "0";
    params["utc_offset"] = std::to_string(device.getUTCOffset());
}

// The params must already be in key=value form, joined by ampersands. For example, "a=1" becomes
// "a=1&client_app_id=2", and empty params become "client_app_id=2" with no leading ampersand. If
// no client can be made, the invocation is not called.
void PokerServices::makePersistRequest(const std::string& path, const std::string& params, MFInvocation* invocation) {
    MFHttpClient* client = createClient(kTagPersistRequest, invocation);
    if (!client) return;
    std::string body = params;
    if (!body.empty()) body += "&";
    body += std::string("client_app_id=") + kClientAppId;
    client->requestURL(getBaseRequestURL(path), body, "", false, false);
}

// Returns 0 when no client could be made, otherwise what requestURL returns. The method is
// compared case-sensitively, so "get" is logged and sent as a POST.
int PokerServices::makeRawHttpRequest(const std::string& url, const std::string& method, const std::string& params,
                                      const std::string& path, bool toFile, MFInvocation* invocation) {
    MFHttpClient* client = createClient(kTagRawRequest, invocation);
    if (!client) return 0;
    bool useGet = false;
    if (method == "GET") {
        useGet = true;
    } else if (method != "POST") {
        MFLog(kLogError, __FILE__, __LINE__, "unsupported request method. using POST: method=%s", method.c_str());
    }
    return client->requestURL(url, params, path, useGet, toFile);
}

// Ends every request made through createClient. A tag without a case calls no handler, but its
// client is still released.
void PokerServices::mfHttpClientDidFinish(MFHttpClient* client, int errorCode) {
    const int tag = client->getTag();
    switch (tag) {
        case kTagAutoSeat:
        case kTagPlayNow:
        case kTagSeatAtTable:
        case kTagRegisterSNGConfig: standardRequestHandler(client, errorCode, true); break;
        case kTagPersistRequest: standardRequestHandler(client, errorCode, false); break;
        // The error code is not passed on here, so the invocation sees just the response body.
        case kTagRawRequest: invokeResponseCallbackWithRaw(client); break;
        case kTagFacebookSession:
        case kTagGuestSession:
        case kTagGooglePlusSession:
        case kTagYahooSession: onPersistSessionAuthComplete(client, errorCode, tag); break;
        default: break;
    }
    // Balances the retain in createClient. It has to come last, because the handlers still read
    // the client's URL, response and user info.
    client->release();
}

// A request error takes precedence over the HTTP status and is reported with status 0. Without
// one, only status 200 yields the body: a 404, or even a 204, becomes an error answer with
// err_code 0 and that status. Callers should therefore look at result, not at err_code alone.
std::string PokerServices::httpResponseToJson(MFHttpClient* client, int errorCode, const std::string& context) {
    if (errorCode != 0) {
        MFLog(kLogError, __FILE__, __LINE__, "%s: err_code=%d err_desc=%s status=%d", context.c_str(), errorCode,
              MFHttpClient::descriptionForRequestError(errorCode), 0);
        return errorResponseJson(errorCode, 0);
    }
    if (client->getStatusCode() == 200) return client->getResponseData();
    return errorResponseJson(0, client->getStatusCode());
}

// With connect set, the text passes through the filter before the invocation sees it, error
// answers included. The returned text is the same one the invocation received.
std::string PokerServices::standardRequestHandler(MFHttpClient* client, int errorCode, bool connect) {
    std::string text = httpResponseToJson(client, errorCode, client->getURL());
    if (connect) text = filterPersistConnectJSON(text);
    invokeResponseCallbackWithJson(client, text);
    return text;
}

namespace {

// A request made without an invocation ends here quietly. Otherwise the invocation gets a
// dictionary with the text under data, and user_info is present only if the invocation carries
// some.
void fireInvocation(MFHttpClient* client, const std::string& data) {
    auto* invocation = dynamic_cast<MFInvocation*>(client->getUserInfo());
    if (!invocation) return;
    engine::Dictionary* answer = engine::Dictionary::create();
    if (invocation->userInfo) answer->setObject(invocation->userInfo, "user_info");
    answer->setObject(MFString::stringWithCString(data), "data");
    invocation->performSelector(answer);
}

}  // namespace

void PokerServices::invokeResponseCallbackWithJson(MFHttpClient* client, const std::string& text) {
    fireInvocation(client, text);
}

void PokerServices::invokeResponseCallbackWithRaw(MFHttpClient* client) {
    fireInvocation(client, client->getResponseData());
}

std::string PokerServices::errorResponseJson(int errCode, int statusCode) {
    Json::Value answer(Json::objectValue);
    answer["err_code"] = errCode;
    answer["result"] = "err";
    answer["status_code"] = statusCode;
    return PokerServicesAnswers::compact(answer);
}

// Converts strings and integers only: 42 gives "42", while 1.5, true, null, arrays and objects log
// a warning and give an empty string. An exception also ends as an empty string, so callers need
// no handler of their own.
std::string PokerServices::jsonValueToString(const Json::Value& value) {
    try {
        if (value.isString()) return value.asString();
        if (value.type() == Json::intValue) return std::to_string(value.asInt64());
        // Unsigned values need their own branch, since asInt64 throws for those above the signed
        // 64-bit range.
        if (value.type() == Json::uintValue) return std::to_string(value.asUInt64());
        MFLog(kLogWarning, __FILE__, __LINE__, "Don't know how to handle elem=%s", value.toStyledString().c_str());
    } catch (const std::exception& e) {
        MFLog(kLogError, __FILE__, __LINE__, "exception extracting value: e=%s", e.what());
    }
    return "";
}
