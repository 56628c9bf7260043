/*
 * Starts the application and connects the native shell to the scripts, the sign-in services and
 * the Android platform through a notification bus. Launching sets up logging, settings and the
 * design size, shows the splash scene, registers the handlers and asks for an automatic sign-in;
 * once the splash has loaded, the scripts start and the request is posted again. Commands arrive
 * as notifications and are looked up by name in a table of platform calls. Two flags, one for
 * running scripts and one for an unanswered early sign-in, keep the two requests from overlapping.
 */
#include "AppDelegate.h"

#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

#include "AnalyticsHelper.h"
#include "GameOverlayStats.h"
#include "LuaBridge.h"
#include "LuaBridgeServices.h"
#include "PokerSettings.h"
#include "ScriptWorkbench.h"
#include "SplashScene.h"
#include "android_platform/CrashHandler.h"
#include "android_platform/FacebookCalls.h"
#include "android_platform/MFMiscUtils.h"
#include "android_platform/PlatformCommands.h"
#include "android_platform/YahooGames.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Array.h"
#include "engine/base/String.h"
#include "engine/core/Director.h"
#include "engine/input/KeypadDispatcher.h"
#include "engine/render/GLView.h"
#include "mflib/MFAnnouncementDesign.h"
#include "mflib/MFAnnouncementManager.h"
#include "mflib/MFLayoutManager.h"
#include "mflib/MFLocalStrings.h"
#include "mflib/MFLog.h"
#include "mflib/MFNotificationCenter.h"
#include "mflib/MFShaderUtils.h"
#include "net/PokerServices.h"

namespace {

constexpr const char* kBanner = "===================================================";
constexpr float kDefaultDesignWidth = 1136.0f;
constexpr float kDefaultDesignHeight = 640.0f;
constexpr float kTabletDesignWidth = 1024.0f;
constexpr float kTabletDesignHeight = 768.0f;
constexpr float kTabletAspect = 0.75f;
constexpr float kTabletMinimumWidth = 1024.0f;

// The first name carries the command alone, as a String; the second carries an Array with the
// command at index 0 and its argument at index 1.
constexpr const char* kNativeClientCommand = "notification.sys.native_client_command";
constexpr const char* kNativeClientCommandArgs = "notification.sys.native_client_commandArgs";
constexpr const char* kAutoLogin = "notification.command.autologin";
constexpr const char* kFacebookAutoLogin = "notification.facebook.autologin";

AppDelegate* gSharedDelegate = nullptr;

MFNotificationCenter* bus() {
    return MFNotificationCenter::sharedNotificationCenter();
}

// A null object or one of another type gives an empty text, so a command posted with a wrong
// payload matches no entry instead of crashing the lookup.
std::string textOf(engine::Ref* object) {
    auto* text = dynamic_cast<engine::String*>(object);
    return text ? text->str() : std::string();
}

struct NativeCommand {
    const char* name;
    // Receives the shell even though most entries ignore it, because the table is static and
    // shared and so cannot capture one. The argument is empty for commands posted without one.
    std::function<void(AppDelegate*, const std::string& argument)> perform;
};

// Matched in this order; the first match runs.
const std::vector<NativeCommand>& nativeCommands() {
    static const std::vector<NativeCommand> commands = {
        {"nativeclient.command.opendebugwindow", [](AppDelegate* app, const std::string&) { app->openDebugView(); }},
        {"nativeclient.command.login_facebook",
         [](AppDelegate*, const std::string&) {
             LuaBridge::sharedManager()->callLuaHandleCommand("AUTHENTICATION_START");
             androidShowFacebookDialog();
         }},
        {"nativeclient.command.logout_facebook", [](AppDelegate*, const std::string&) { androidLogoutFacebook(); }},
        {"nativeclient.command.giftingdialog", [](AppDelegate*, const std::string& a) { androidShowGiftDialog(a); }},
        {"nativeclient.command.emailapp", [](AppDelegate*, const std::string& a) { androidOpenEmailApp(a); }},
        {"nativeclient.command.smsapp", [](AppDelegate*, const std::string& a) { androidOpenSMSApp(a); }},
        {"nativeclient.command.set_local_notifications",
         [](AppDelegate*, const std::string& a) { androidSetLocalNotifications(a); }},
        // The argument carries the log file's path.
        {"nativeclient.command.postlogs", [](AppDelegate*, const std::string& a) { androidOpenEmailApp(a); }},
        {"nativeclient.command.enable_idle_timeout",
         [](AppDelegate*, const std::string&) { androidEnableIdleTimeout(true); }},
        {"nativeclient.command.disable_idle_timeout",
         [](AppDelegate*, const std::string&) { androidEnableIdleTimeout(false); }},
        {"nativeclient.command.open_app_store_page", [](AppDelegate*, const std::string&) { androidOpenAppStore(); }},
        {"nativeclient.command.open_external_url",
         [](AppDelegate*, const std::string& a) { androidOpenExternalURL(a); }},
        {"nativeclient.debugviewdidfinish", [](AppDelegate* app, const std::string&) { app->debugViewDidFinish(); }},
        {"nativeclient.command.inc_user_lobby_count",
         [](AppDelegate*, const std::string&) {
             // True only for a Facebook session. The command is posted by
             // handlePersistAuthComplete() when the lobby is reached.
             androidHandleUserLoggedIn(PokerServices::sharedManager()->getSocialNetworkType() == "Facebook");
         }},
        {"notification.appirater.significant_event",
         [](AppDelegate*, const std::string&) { androidAppiraterDidSignificantEvent(); }},
        {"nativeclient.command.open_webview_popup",
         [](AppDelegate*, const std::string& a) { androidOpenWebviewPopup(a); }},
        {"nativeclient.command.close_webview_popup",
         [](AppDelegate*, const std::string&) { androidCloseWebviewPopup(); }},
    };
    return commands;
}

struct Observation {
    SEL_MFNotification handler;
    const char* name;
};

// What the shell observes on the bus from its launch on, each with its handler.
const std::vector<Observation>& observations() {
    // registerObservers() and the destructor both walk this table, so a new row is added to the
    // bus and removed from it without further code. The Facebook automatic sign-in is left out
    // because it is registered later, once the scripts have started, and the destructor removes it
    // by name.
    static const std::vector<Observation> observations = {
        {notification_selector(AppDelegate::handleSplashLoaded), "notification.status.splashHasLoaded"},
        {notification_selector(AppDelegate::handleSendNativeClientNotification), kNativeClientCommand},
        {notification_selector(AppDelegate::handleSendNativeClientNotification), kNativeClientCommandArgs},
        {notification_selector(AppDelegate::handleFacebookState), "notification.facebook.didlogin"},
        {notification_selector(AppDelegate::handleFacebookState), "notification.facebook.didlogout"},
        {notification_selector(AppDelegate::handleFacebookState), "notification.facebook.didnotlogin"},
        {notification_selector(AppDelegate::handleGuestAutoLogin), "notification.guest.autologin"},
        {notification_selector(AppDelegate::handleGooglePlus), "notification.googleplus.autologin"},
        {notification_selector(AppDelegate::handleGooglePlus), "notification.googleplus.didnotlogin"},
        {notification_selector(AppDelegate::handlePersistAuthComplete), "notification.navigatescene.lobby"},
        // Every sign-in's answer ends in one of these: the session is stored, or it is gone.
        {notification_selector(AppDelegate::handleSignInAnswered), "nativeclient.command.login"},
        {notification_selector(AppDelegate::handleSignInAnswered), "notification.navigatescene.landing.needsLogin"},
    };
    return observations;
}

engine::AudioEngine* audio() {
    return engine::AudioEngine::getInstance();
}

}  // namespace

// A 2048 by 1536 frame gives 0.75 and the 1024 by 768 tablet layout; 800 by 600 has the same ratio
// but is too narrow, and 1280 by 800 gives 0.625, so both get 1136 by 640. Comparing floats for
// equality works because 0.75 has an exact binary form. The width check also keeps a zero width
// out of the division.
AppDelegate::DesignResolution AppDelegate::designResolutionFor(float frameWidth, float frameHeight) {
    // Only an exact 4:3 frame of tablet width gets the tablet layout.
    if (frameWidth > 0 && frameHeight / frameWidth == kTabletAspect && frameWidth >= kTabletMinimumWidth) {
        return {engine::Size(kTabletDesignWidth, kTabletDesignHeight), true};
    }
    return {engine::Size(kDefaultDesignWidth, kDefaultDesignHeight), false};
}

AppDelegate* AppDelegate::sharedDelegate() {
    return gSharedDelegate;
}

AppDelegate::AppDelegate() {
    gSharedDelegate = this;
}

AppDelegate::~AppDelegate() {
    // The bus does not retain its observers: a shell that goes must leave it.
    for (const Observation& observation : observations()) bus()->removeObserver(this, observation.name);
    bus()->removeObserver(this, kFacebookAutoLogin);
    engine::KeypadDispatcher::getInstance()->removeDelegate(this);
    engine::AudioEngine::end();
    // If a newer delegate has been constructed meanwhile, the pointer is already its own and must
    // survive the end of the older one.
    if (gSharedDelegate == this) gSharedDelegate = nullptr;
}

// The splash scene is handed to the director before performApplicationFinishedLaunching()
// registers the handlers. Its loaded notification therefore has to come after that step; one
// posted earlier would not reach handleSplashLoaded(), and the scripts would not start.
bool AppDelegate::applicationDidFinishLaunching() {
    initInstance();
    MFLayoutManager::sharedManager();
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = engine::GLView::getInstance();
    director->setOpenGLView(view);
    initDesignResolution(view->getFrameSize().width, view->getFrameSize().height);
    setAnimationInterval(1.0 / 60.0);
    initSplashScene();
    GameOverlayStats::applyDebugKey();
    performApplicationFinishedLaunching();
    bus()->postNotification("notification.sys.did_finish_launching");
    return true;
}

void AppDelegate::initInstance() {
    MFLog(kLogInfo, __FILE__, __LINE__, "%s", kBanner);
    MFLog(kLogInfo, __FILE__, __LINE__, "Launching tamarack version: %s",
          MFMiscUtils::getSimpleAppVersionString().c_str());
    MFLog(kLogInfo, __FILE__, __LINE__, "%s", kBanner);
    // Set after the version lines, which are thus logged under the level in force before.
    MFSetLogLevel(6);
    installCrashHandlers();
    performApplicationInit();
}

void AppDelegate::performApplicationInit() {
    MFLocalStrings::sharedManager()->initialize();
    PokerSettings::sharedManager()->initSettings();
}

void AppDelegate::initDesignResolution(float width, float height) {
    MFLog(kLogInfo, __FILE__, __LINE__, "px width=%f height=%f", static_cast<double>(width),
          static_cast<double>(height));
    const DesignResolution design = designResolutionFor(width, height);
    // The flag is only ever raised here; for other frames the layout manager keeps the value it
    // has.
    if (design.tablet) MFLayoutManager::sharedManager()->setIsIPad(true);
    engine::GLView::getInstance()->setDesignResolutionSize(design.size.width, design.size.height,
                                                           engine::ResolutionPolicy::NoBorder);
}

void AppDelegate::initSplashScene() {
    engine::Director::getInstance()->runWithScene(SplashScene::scene());
}

// Registering comes first, so that the notifications posted from here on, the sign-in request at
// the end among them, find the shell's handlers in place.
void AppDelegate::performApplicationFinishedLaunching() {
    registerObservers();
    YahooGames::registerObservers();
    MFAnnouncementManager::systemWithTemplate(MFAnnouncementDesign::create());
    LuaBridge::sharedManager()->initLuaBridge();
    MFShaderUtils::loadShaders();
    engine::KeypadDispatcher::getInstance()->addDelegate(this);
    PokerServices::sharedManager();
    AnalyticsHelper::sharedManager();
    AnalyticsHelper::trackRunOnce();
    // The early request, posted while scriptsStarted_ is still false. A guest or Google sign-in
    // that it leads to before the splash has loaded is marked as unanswered by
    // startAutomaticSignIn().
    bus()->postNotification(kAutoLogin);
}

void AppDelegate::registerObservers() {
    for (const Observation& observation : observations()) {
        bus()->addObserver(this, observation.handler, observation.name);
    }
}

// The flag must be set before nativeDidFinishLaunching() posts the second sign-in request.
// Otherwise a sign-in begun by that request would be marked as an early one and would hold back
// later ones until its answer came.
void AppDelegate::handleSplashLoaded(MFNotification*) {
    initializeLua();
    LuaBridge::sharedManager()->startLua();
    scriptsStarted_ = true;
    ScriptWorkbench::shared()->start();
    nativeDidFinishLaunching();
}

void AppDelegate::initializeLua() {
    LuaBridge::initializeLua();
}

void AppDelegate::nativeDidFinishLaunching() {
    srand48(static_cast<long>(std::time(nullptr)));
    // Observed only from here on, just before the second request, so a Facebook automatic sign-in
    // announced before the scripts run does not start Facebook through this shell.
    bus()->addObserver(this, notification_selector(AppDelegate::facebookAutoLogin), kFacebookAutoLogin);
    bus()->postNotification(kAutoLogin);
}

// Both command notifications arrive here and the name decides how the payload is read. A payload
// that is not an Array drops a command with an argument; the plain form passes an empty argument
// on.
void AppDelegate::handleSendNativeClientNotification(MFNotification* notification) {
    const std::string name = notification->getNotificationID();
    if (name == kNativeClientCommandArgs) {
        auto* pair = dynamic_cast<engine::Array*>(notification->getUserInfo());
        if (!pair) return;
        handleNativeMessage(textOf(pair->objectAtIndex(0)), textOf(pair->objectAtIndex(1)));
        return;
    }
    handleNativeMessage(textOf(notification->getUserInfo()), "");
}

// Names are compared whole, and a command without an entry is ignored without a log line.
void AppDelegate::handleNativeMessage(const std::string& command, const std::string& argument) {
    for (const NativeCommand& entry : nativeCommands()) {
        if (command == entry.name) {
            entry.perform(this, argument);
            return;
        }
    }
}

// The Facebook sign-in does not pass through startAutomaticSignIn(), so the early flag neither
// delays it nor is raised by it. Signing out leads to the landing scene, while a failed sign-in
// also reports an error to the scripts.
void AppDelegate::handleFacebookState(MFNotification* notification) {
    const std::string name = notification->getNotificationID();
    if (name == "notification.facebook.didlogin") {
        PokerServices::sharedManager()->startPersistSession();
    } else if (name == "notification.facebook.didlogout") {
        bus()->postNotification("notification.navigatescene.landing");
    } else if (name == "notification.facebook.didnotlogin") {
        LuaBridge::sharedManager()->sendErrorToLua(-2);
        // handleSignInAnswered() observes this name too, so a failure reported here also clears
        // the early flag.
        bus()->postNotification("notification.navigatescene.landing.needsLogin");
    }
}

void AppDelegate::handleGooglePlus(MFNotification* notification) {
    const std::string name = notification->getNotificationID();
    if (name == "notification.googleplus.autologin") {
        startAutomaticSignIn(&LuaBridgeServices::requestGooglePlusSession);
    } else if (name == "notification.googleplus.didnotlogin") {
        // This is how a failed early Google sign-in clears its flag; without it,
        // startAutomaticSignIn() would go on refusing the second request.
        bus()->postNotification("notification.navigatescene.landing.needsLogin");
    }
}

void AppDelegate::handleGuestAutoLogin(MFNotification*) {
    startAutomaticSignIn(&LuaBridgeServices::requestGuestSession);
}

// The start asks for the stored session's sign-in twice, before and after the scripts run,
// because an answer that comes before the scripts reaches nobody. While the early one is still
// unanswered its answer will reach the scripts, and a second sign-in would only repeat it.
void AppDelegate::startAutomaticSignIn(void (*request)()) {
    // Suppose a guest sign-in begins before the splash has loaded: the flag goes up and the
    // request is sent. If the second request comes while that is unanswered, it ends here. If the
    // answer came first, the flag is down again, the scripts are running, and the request is sent
    // once more without raising it.
    if (earlySignInUnanswered_) {
        MFLog(kLogInfo, __FILE__, __LINE__, "An automatic sign-in is already under way");
        return;
    }
    // Raised before request() is called, so that an answer posted from within the call still
    // clears it. Raised afterwards, it would stay up with no answer left to come, and block
    // further automatic sign-ins.
    if (!scriptsStarted_) earlySignInUnanswered_ = true;
    request();
}

// Runs for the answer to any sign-in, not only an early one; with the flag already down it changes
// nothing.
void AppDelegate::handleSignInAnswered(MFNotification*) {
    earlySignInUnanswered_ = false;
}

void AppDelegate::handlePersistAuthComplete(MFNotification*) {
    // The command takes the way of any other: the bus brings it back to
    // handleSendNativeClientNotification(), and the table entry then reports the signed-in user to
    // the platform.
    bus()->postNotification(kNativeClientCommand, engine::String::create("nativeclient.command.inc_user_lobby_count"));
}

void AppDelegate::facebookAutoLogin(MFNotification*) {
    androidStartFacebook();
}

void AppDelegate::openDebugView() {
    androidShowDebugDialog();
}

void AppDelegate::debugViewDidFinish() {}

void AppDelegate::keyBackClicked() {}

void AppDelegate::keyMenuClicked() {}

// Observers are told first, while the director still runs; the return to the foreground mirrors
// this and tells them last, after it has resumed.
void AppDelegate::applicationDidEnterBackground() {
    bus()->postNotification("notification.sys.did_enter_background");
    engine::Director* director = engine::Director::getInstance();
    director->stopAnimation();
    director->pause();
    // Has to be read before the music is paused, because applicationWillEnterForeground() uses it
    // to tell music interrupted here from music that was already silent.
    backgroundMusicWasPlaying_ = audio()->isBackgroundMusicPlaying();
    audio()->pauseBackgroundMusic();
    audio()->pauseAllEffects();
}

void AppDelegate::applicationWillEnterForeground() {
    engine::Director* director = engine::Director::getInstance();
    director->resume();
    director->startAnimation();
    // Music that was not playing on the way out stays silent, whereas effects are resumed in
    // either case.
    if (backgroundMusicWasPlaying_) audio()->resumeBackgroundMusic();
    audio()->resumeAllEffects();
    bus()->postNotification("notification.sys.will_enter_foreground");
}
