package com.moorfield.tamarack;

/** The Yahoo games integration. Not available on the desktop: a connect attempt fails. */
public final class YahooGames {
    private YahooGames() {}

    public static void connect(String text, boolean flag, int handlerId) {
        DesktopUi.show("Yahoo sign-in is not available on the desktop");
        // The core expects these answers on the engine thread.
        DesktopUi.laterOnEngineThread(() -> onConnectFailure(handlerId, "not available on the desktop"));
    }

    public static void logout() {
        DesktopUi.show("Yahoo sign-out");
    }

    public static void trackPurchase(String text, int value) {
        DesktopUi.show("Yahoo purchase tracked: " + text + " " + value);
    }

    /** Engine thread only. */
    public static native void onConnect(int handlerId, String yahooId, String gamerName, String avatarUrl);

    /** Engine thread only. */
    public static native void onConnectFailure(int handlerId, String error);
}
