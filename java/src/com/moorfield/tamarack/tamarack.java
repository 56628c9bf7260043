package com.moorfield.tamarack;

/**
 * The main activity. The desktop cannot show the app's screens, so each one is printed; a screen
 * that would be closed by the player later is closed after a short time, which resumes the
 * director the core paused for it. Social sign-ins are not available here and say so.
 */
// The class name is the one the native core looks up.
public final class tamarack {
    private static final String FAILED_RESULT = "{\"result\":\"failed\"}";
    private static volatile Runnable finishHandler = () -> {};
    private static boolean webviewOpen;
    private static long webviewGeneration;

    private tamarack() {}

    /** What closing the app means to the host. */
    public static void setFinishHandler(Runnable handler) {
        finishHandler = handler;
    }

    static void finish() {
        finishHandler.run();
    }

    // ---- Crash reporting and alerts ----

    public static void nativeCrashHandler() {
        CrashRecord.record();
    }

    public static void showMFAlert(String title, String message, String button1, String button2, int callbackId) {
        AlertPresenter.show(title, message, button1, button2, callbackId);
    }

    // ---- Screens over the game (the core pauses the director before it opens them) ----

    public static void androidShowDebugDialog() {
        DesktopUi.show("debug screen opened; it closes by itself");
        DesktopUi.laterOnEngineThread(tamarack::debugViewDidFinish);
    }

    public static void androidShowFacebookGiftDialog(String argument) {
        showScreenThatCloses("gift dialog", argument);
    }

    public static void androidOpenEmail(String argument) {
        showScreenThatCloses("e-mail composer", argument);
    }

    public static void androidOpenSMS(String argument) {
        showScreenThatCloses("SMS composer", argument);
    }

    public static void androidOpenWebviewPopup(String argument) {
        DesktopUi.show("web view popup: " + argument);
        long generation;
        synchronized (tamarack.class) {
            webviewOpen = true;
            generation = ++webviewGeneration;
        }
        DesktopUi.laterOnEngineThread(() -> closeWebview(generation));
    }

    public static void androidCloseWebviewPopup() {
        long generation;
        synchronized (tamarack.class) {
            generation = webviewGeneration;
        }
        EngineThreadQueue.post(() -> closeWebview(generation));
    }

    // ---- Other platform commands ----

    public static void androidEnableIdleTimeout(boolean enable) {
        DesktopUi.show(enable ? "screen may turn off when idle" : "screen kept on");
    }

    public static void androidPlayVibrationSound() {
        DesktopUi.show("vibration");
    }

    public static void androidOpenAppStore() {
        DesktopUi.show("app store page");
    }

    public static void androidOpenExternalURL(String url) {
        DesktopUi.show("external browser: " + url);
    }

    public static void androidAppiraterDidSignificantEvent() {
        DesktopUi.show("rating prompt: significant event counted");
    }

    public static void androidSetStringDefault(String key, String value) {
        JavaPreferences.setString(key, value);
    }

    /** The Java side's own copy of a string the core mirrored to it. */
    public static String getStringDefault(String key, String defaultValue) {
        return JavaPreferences.getString(key, defaultValue);
    }

    // ---- Social networks: none on the desktop ----

    public static void androidStartFacebook() {
        DesktopUi.show("Facebook: no stored session on the desktop");
    }

    public static void androidShowFacebookDialog() {
        DesktopUi.show("Facebook sign-in is not available on the desktop");
        DesktopUi.later(() -> JNIUtils.onPostNotification("notification.facebook.didnotlogin", ""));
    }

    public static void androidLogoutFacebook() {
        DesktopUi.show("Facebook sign-out");
        DesktopUi.later(() -> JNIUtils.onPostNotification("notification.facebook.didlogout", ""));
    }

    public static void requestFacebookPermissions(String permissions, int handlerId) {
        DesktopUi.show("Facebook permissions " + permissions + ": not available on the desktop");
        answerFailure(handlerId);
    }

    public static void androidHandleUserLoggedIn(boolean isFacebook) {
        DesktopUi.show("user signed in" + (isFacebook ? " with Facebook" : ""));
    }

    public static void androidShowGooglePlusDialog(int handlerId) {
        DesktopUi.show("Google+ sign-in is not available on the desktop");
        answerFailure(handlerId);
        DesktopUi.later(() -> JNIUtils.onPostNotification("notification.googleplus.didnotlogin", ""));
    }

    public static void androidLogoutGooglePlus() {
        DesktopUi.show("Google+ sign-out");
    }

    public static void showGoogleGamesLeaderboards() {
        DesktopUi.show("leaderboards: not available on the desktop");
    }

    public static void showGoogleGamesAchievements() {
        DesktopUi.show("achievements: not available on the desktop");
    }

    private static void showScreenThatCloses(String screen, String argument) {
        DesktopUi.show(screen + ": " + String.join(" | ", (argument == null ? "" : argument).split("&", -1)));
        DesktopUi.laterOnEngineThread(() -> {
            DesktopUi.show(screen + " closed");
            JNIUtils.resumeDirector();
        });
    }

    private static void closeWebview(long generation) {
        synchronized (tamarack.class) {
            // A popup closed already, or replaced by a newer one, is not closed again.
            if (!webviewOpen || generation != webviewGeneration) return;
            webviewOpen = false;
        }
        DesktopUi.show("web view popup closed");
        JNIUtils.resumeDirector();
    }

    private static void answerFailure(int handlerId) {
        if (handlerId <= 0) return;
        DesktopUi.later(() -> JNIUtils.sendCallLuaHandlerWithString(handlerId, FAILED_RESULT));
    }

    // ---- Entry points of the native core ----

    /** Marshalled: may be called from any thread. */
    public static native void onAlertComplete(int callbackId, int buttonIndex);

    /** Engine thread only: resumes the director at once. */
    public static native void debugViewDidFinish();
}
