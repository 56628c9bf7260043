package com.moorfield.tamarack;

/**
 * The Yahoo games integration: a connect signs in a test user of the local identity service
 * (SocialSignIn), or reconnects the stored one without asking, and reports back through the
 * core's two native methods. The Yahoo token goes into the stored settings first, as the
 * Facebook and Google+ ones do.
 */
public final class YahooGames {
    private YahooGames() {}

    /** Engine thread. */
    public static void connect(String text, boolean flag, int handlerId) {
        String userId = tamarack.stored("pref.yahoo_userid");
        if (!userId.isEmpty() && !tamarack.stored("pref.yahoo_auth_token").isEmpty()) {
            DesktopUi.show("Yahoo: connected with the stored account");
            onConnect(handlerId, userId, tamarack.stored("pref.yahoo_displayName"), tamarack.stored("pref.yahoo_AvatarUrl"));
            return;
        }
        SocialSignIn.signIn(SocialSignIn.Network.YAHOO, new SocialSignIn.Outcome() {
            @Override
            public void signedIn(SocialSignIn.Identity identity) {
                JNIUtils.defaultsSetStringForKey("pref.yahoo_auth_token", identity.token);
                onConnect(handlerId, identity.userId, identity.displayName, identity.avatarUrl);
            }

            @Override
            public void failed(String reason) {
                onConnectFailure(handlerId, reason);
            }
        });
    }

    public static void logout() {
        DesktopUi.show("Yahoo sign-out");
    }

    public static void trackPurchase(String text, int value) {
        DesktopUi.show("Yahoo purchase tracked: " + text + " " + value);
    }

    /** Marshalled: may be called from any thread. */
    public static native void onConnect(int handlerId, String yahooId, String gamerName, String avatarUrl);

    /** Marshalled: may be called from any thread. */
    public static native void onConnectFailure(int handlerId, String error);
}
