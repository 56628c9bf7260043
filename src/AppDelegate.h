#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/input/KeypadDelegate.h"
#include "engine/platform/Application.h"
#include "engine/render/Geometry.h"

class MFNotification;

// The application shell: brings the native core up in its fixed order, starts the scripts once
// the splash has been drawn, moves the app to and from the background, and turns the native
// client commands posted on the bus into calls to the Java side. Engine thread only.
// The object base comes first so that it starts the object: the bus calls the observers through
// member pointers of that base, and a base at an offset makes every such call a mismatched one.
class AppDelegate : public engine::Ref, public engine::Application, public engine::KeypadDelegate {
public:
    // The design resolution chosen for a frame, and whether it is the tablet one.
    struct DesignResolution {
        engine::Size size;
        bool tablet;
    };
    static DesignResolution designResolutionFor(float frameWidth, float frameHeight);

    static AppDelegate* sharedDelegate();

    AppDelegate();
    ~AppDelegate() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    virtual void initInstance();
    void keyBackClicked() override;
    void keyMenuClicked() override;

    void performApplicationInit();
    void initDesignResolution(float width, float height);
    void initSplashScene();
    void performApplicationFinishedLaunching();
    void registerObservers();

    void handleSplashLoaded(MFNotification* notification);
    void initializeLua();
    void nativeDidFinishLaunching();

    void handleSendNativeClientNotification(MFNotification* notification);
    void handleNativeMessage(const std::string& command, const std::string& argument);
    void handleFacebookState(MFNotification* notification);
    void handleGooglePlus(MFNotification* notification);
    void handleGuestAutoLogin(MFNotification* notification);
    void handlePersistAuthComplete(MFNotification* notification);
    void handleSignInAnswered(MFNotification* notification);
    void facebookAutoLogin(MFNotification* notification);

    void openDebugView();
    void debugViewDidFinish();

private:
    void startAutomaticSignIn(void (*request)());

    bool backgroundMusicWasPlaying_ = false;
    bool scriptsStarted_ = false;
    // An automatic sign-in asked for before the scripts ran, whose answer has not come yet.
    bool earlySignInUnanswered_ = false;
};
