// The script API's device, platform, partner and social services.
#include "LuaBridgeServices.h"
#include "LuaBridgeServicesCommands.h"
#include "PokerSettings.h"
#include "android_platform/MFMiscUtils.h"
#include "android_platform/NGageCommand.h"
#include "android_platform/PartnerManagerDelegate.h"
#include "android_platform/PlatformCommands.h"
#include "mflib/MFStringUtils.h"
#include "net/PokerServices.h"

namespace {

// Building a std::string from a null pointer is undefined behaviour, so a null argument becomes
// the empty text before it goes any further.
std::string textOf(const char* text) {
    return text ? text : "";
}

// Arguments of several values: the handler id first, then the texts, joined with "&".
std::string joinedWithHandler(int handler, std::initializer_list<std::string> texts) {
    // Handler 7 with the texts "a" and "b" gives "7&a&b". An empty text still gets its "&", so ""
    // and "b" give "7&&b" and the later texts keep their positions.
    std::string joined = std::to_string(handler);
    for (const std::string& text : texts) joined += "&" + text;
    return joined;
}

}  // namespace

std::string LuaBridgeServices::getVersionInfo() {
    return MFMiscUtils::getAppVersionString();
}

std::string LuaBridgeServices::getAppName() {
    return MFMiscUtils::getAppName();
}

bool LuaBridgeServices::isPushNotificationsEnabled() {
    return MFMiscUtils::isPushNotificationsEnabled();
}

std::string LuaBridgeServices::getFileMd5(const char* path) {
    return androidGetFileMd5(textOf(path));
}

// A null URL or path goes on as an empty string, and the result is the callee's own, passed
// through unchanged.
bool LuaBridgeServices::downloadContentsFrom(const char* url, const char* path) {
    return MFMiscUtils::downloadContentsFrom(textOf(url), textOf(path));
}

void LuaBridgeServices::playVibrationSound() {
    MFMiscUtils::playVibrationSound();
}

void LuaBridgeServices::keycodeBackPressConfirmed() {
    MFMiscUtils::keycodeBackPressConfirmed();
}

void LuaBridgeServices::enableScreenIdleTimeout(bool enable) {
    // Each state has a command of its own, so the flag is carried by the command's name and no
    // argument is sent.
    LuaBridgeServicesCommands::post(enable ? "nativeclient.command.enable_idle_timeout"
                                           : "nativeclient.command.disable_idle_timeout");
}

void LuaBridgeServices::sendUserSignificantEvent() {
    // The event name takes the command's place in the array; the empty argument keeps the array at
    // two elements.
    LuaBridgeServicesCommands::postWithArgument("notification.appirater.significant_event", "");
}

void LuaBridgeServices::openDebugView() {
    LuaBridgeServicesCommands::post("nativeclient.command.opendebugwindow");
}

void LuaBridgeServices::openAppStoreLink() {
    LuaBridgeServicesCommands::post("nativeclient.command.open_app_store_page");
}

void LuaBridgeServices::openURLInExternalBrowser(const char* url) {
    // With no handler to put in front, nothing is joined here and the URL goes on as it was given.
    LuaBridgeServicesCommands::postWithArgument("nativeclient.command.open_external_url", textOf(url));
}

void LuaBridgeServices::openWebviewPopup(const char* path, LUA_FUNCTION handler) {
    // The full URL is encoded before it is joined, so that an "&" between its query parameters
    // cannot be taken for the separator that joinedWithHandler puts in.
    const std::string url = PokerServices::sharedManager()->getBaseRequestURL(textOf(path));
    LuaBridgeServicesCommands::postWithArgument("nativeclient.command.open_webview_popup",
                                                joinedWithHandler(handler, {urlEncode(url)}));
}

void LuaBridgeServices::closeWebviewPopup() {
    // Uses the array form with an empty argument, like the opening command, and not the single
    // string object that post sends.
    LuaBridgeServicesCommands::postWithArgument("nativeclient.command.close_webview_popup", "");
}

void LuaBridgeServices::openGiftingDialog(const char* text1, const char* text2, const char* text3,
                                          LUA_FUNCTION handler) {
    // The texts follow the handler in parameter order. Handler 5 with "a", null and "c" gives
    // "5&a&&c", so a null text leaves a gap and does not shift the next one.
    LuaBridgeServicesCommands::postWithArgument("nativeclient.command.giftingdialog",
                                                joinedWithHandler(handler,
                                                                  {textOf(text1), textOf(text2), textOf(text3)}));
}

void LuaBridgeServices::sendEmail(const char* text1, const char* text2, LUA_FUNCTION handler) {
    LuaBridgeServicesCommands::postWithArgument("nativeclient.command.emailapp",
                                                joinedWithHandler(handler, {textOf(text1), textOf(text2)}));
}

void LuaBridgeServices::sendSMS(const char* text, LUA_FUNCTION handler) {
    // A single text is still preceded by the handler: 3 and "hi" give "3&hi".
    LuaBridgeServicesCommands::postWithArgument("nativeclient.command.smsapp",
                                                joinedWithHandler(handler, {textOf(text)}));
}

void LuaBridgeServices::updateLocalNotifications(std::string& text) {
    // No handler belongs to this command, so the argument is the script's text alone, without a
    // leading number.
    LuaBridgeServicesCommands::postWithArgument("nativeclient.command.set_local_notifications", text);
}

void LuaBridgeServices::share(std::string& text1, std::string& text2, std::string& text3, std::string& text4,
                              std::string& text5, const engine::Point*, LUA_FUNCTION handler) {
    // The point is left unnamed because it has no influence on the call. The texts are string
    // objects and not pointers, so they need no null handling.
    androidShare(text1, text2, text3, text4, text5, handler);
}

// ---- Partner and social services ----

bool LuaBridgeServices::partnerManagerAvailable() {
    return PartnerManagerDelegate::available();
}

void LuaBridgeServices::partnerManagerInit(std::string& configuration) {
    PartnerManagerDelegate::initWithConfig(configuration);
}

void LuaBridgeServices::partnerManagerShowOffers(std::string& text1, std::string& text2, std::string& text3,
                                                 LUA_FUNCTION handler) {
    // The handler goes as a parameter of its own, so unlike in the joined commands an "&" in a
    // text has no special meaning at this step.
    PartnerManagerDelegate::showOffer(text1, text2, text3, handler);
}

void LuaBridgeServices::partnerManagerShowPartner(std::string& text1, std::string& text2, std::string& text3,
                                                  LUA_FUNCTION handler) {
    PartnerManagerDelegate::showPartner(text1, text2, text3, handler);
}

void LuaBridgeServices::ngageCommand(const char* text) {
    androidNGageCommand(textOf(text));
}

std::string LuaBridgeServices::getDebugKey(const char* key) {
    // The lookup takes the key as given while the keys are kept in lower case, so a script has to
    // pass "httpserver" and not "HttpServer". An unknown key gives an empty string.
    return PokerSettings::sharedManager()->getDebugKey(textOf(key));
}

// ---- No effect on this platform ----

void LuaBridgeServices::setAppBadgeCount(int count) {
    MFMiscUtils::setAppBadgeCount(count);
}
// Both arguments are dropped, so getDebugKey goes on returning what PokerSettings holds.
void LuaBridgeServices::setDebugKey(const char*, const char*) {}
void LuaBridgeServices::debugStr(const char*) {}
void LuaBridgeServices::reloadFromServer(const char*, const char*, const char*) {}
void LuaBridgeServices::testCrash() {}
void LuaBridgeServices::showAppRatingDialog() {}
void LuaBridgeServices::resetDevice() {}
