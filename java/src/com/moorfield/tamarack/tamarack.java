package com.moorfield.tamarack;

/**
 * The main activity. The desktop cannot show the app's screens, so each one is printed; a screen
 * that would be closed by the player later is closed after a short time, which resumes the
 * director the core paused for it. Social sign-ins sign in test users of the local identity
 * service (SocialSignIn).
 */
// The class name is the one the native core looks up.
public final class tamarack {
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

    // ---- Social networks: test users of the local identity service ----

    /** Reopens the stored Facebook session, as the network's library reopens its cached one. */
    public static void androidStartFacebook() {
        if (stored("pref.fb_userid").isEmpty() || stored("pref.fb_auth_token").isEmpty()) {
            DesktopUi.show("Facebook: no stored session");
            DesktopUi.later(() -> JNIUtils.onPostNotification("notification.facebook.didnotlogin", ""));
            return;
        }
        DesktopUi.show("Facebook: stored session reopened");
        JNIUtils.onPostNotification("notification.facebook.didlogin", "");
    }

    public static void androidShowFacebookDialog() {
        SocialSignIn.signIn(SocialSignIn.Network.FACEBOOK, new SocialSignIn.Outcome() {
            @Override
            public void signedIn(SocialSignIn.Identity identity) {
                JNIUtils.defaultsSetStringForKey("pref.fb_userid", identity.userId);
                JNIUtils.defaultsSetStringForKey("pref.fb_auth_token", identity.token);
                JNIUtils.defaultsSetStringForKey("pref.fb_firstname", firstName(identity.displayName));
                JNIUtils.onPostNotification("notification.facebook.didlogin", "");
            }

            @Override
            public void failed(String reason) {
                JNIUtils.onPostNotification("notification.facebook.didnotlogin", "");
            }
        });
    }

    public static void androidLogoutFacebook() {
        DesktopUi.show("Facebook sign-out");
        DesktopUi.later(() -> JNIUtils.onPostNotification("notification.facebook.didlogout", ""));
    }

    public static void requestFacebookPermissions(String permissions, int handlerId) {
        if (stored("pref.fb_auth_token").isEmpty()) {
            DesktopUi.show("Facebook permissions " + permissions + ": not signed in to Facebook");
            answerScript(handlerId, JsonText.object("error", "not signed in", "result", "failed"));
            return;
        }
        DesktopUi.show("Facebook permissions granted: " + permissions);
        answerScript(handlerId, JsonText.object("permissions", permissions, "result", "success"));
    }

    public static void androidHandleUserLoggedIn(boolean isFacebook) {
        DesktopUi.show("user signed in" + (isFacebook ? " with Facebook" : ""));
    }

    /** The stored account connects without asking; otherwise the player is asked. */
    public static void androidShowGooglePlusDialog(int handlerId) {
        String userId = stored("pref.gp_userid");
        if (!userId.isEmpty() && !stored("pref.gp_auth_token").isEmpty()) {
            DesktopUi.show("Google+: connected with the stored account");
            answerScript(handlerId, JsonText.object("gplus_id", userId, "result", "success"));
            return;
        }
        SocialSignIn.signIn(SocialSignIn.Network.GOOGLE, new SocialSignIn.Outcome() {
            @Override
            public void signedIn(SocialSignIn.Identity identity) {
                JNIUtils.defaultsSetStringForKey("pref.gp_userid", identity.userId);
                JNIUtils.defaultsSetStringForKey("pref.gp_auth_token", identity.token);
                answerScript(handlerId, JsonText.object("displayName", identity.displayName, "gplus_id", identity.userId,
                        "result", "success"));
            }

            @Override
            public void failed(String reason) {
                answerScript(handlerId, JsonText.object("error", reason, "result", "failed"));
                JNIUtils.onPostNotification("notification.googleplus.didnotlogin", "");
            }
        });
    }

    public static void androidLogoutGooglePlus() {
        DesktopUi.show("Google+ sign-out");
    }

    public static void showGoogleGamesLeaderboards() {
        DesktopUi.show("Google games leaderboards of " + (stored("pref.gp_userid").isEmpty() ? "nobody signed in"
                : "player " + stored("pref.gp_userid")));
    }

    public static void showGoogleGamesAchievements() {
        DesktopUi.show("Google games achievements of " + (stored("pref.gp_userid").isEmpty() ? "nobody signed in"
                : "player " + stored("pref.gp_userid")));
    }

    /** Engine thread: a value of the core's stored settings. */
    static String stored(String key) {
        String value = JNIUtils.defaultsGetStringForKey(key, "");
        return value == null ? "" : value;
    }

    /** Hands an answer to the script function of the handler id; 0 and below name none. */
    static void answerScript(int handlerId, String text) {
        if (handlerId <= 0) return;
        JNIUtils.sendCallLuaHandlerWithString(handlerId, text);
    }

    private static String firstName(String displayName) {
        int space = displayName.indexOf(' ');
        return space > 0 ? displayName.substring(0, space) : displayName;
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

    // ---- Entry points of the native core ----

    /** Marshalled: may be called from any thread. */
    public static native void onAlertComplete(int callbackId, int buttonIndex);

    /** Engine thread only: resumes the director at once. */
    public static native void debugViewDidFinish();
}
