package com.moorfield.tamarack;

/** The app store. The desktop has none: inventory and purchases answer that it is not available. */
public final class StoreHelper {
    static final String UNAVAILABLE = "{\"error\":\"store not available\",\"result\":\"failed\"}";

    private StoreHelper() {}

    public static void androidGetStoreInventory(String products, String extra, boolean flag, int handlerId) {
        DesktopUi.show("store inventory asked for " + products + ": no store on the desktop");
        answer(handlerId);
    }

    public static void androidPurchaseItem(String item, String a, String b, String c, int handlerId) {
        DesktopUi.show("purchase of " + item + ": no store on the desktop");
        answer(handlerId);
    }

    private static void answer(int handlerId) {
        if (handlerId == 0) return;
        DesktopUi.later(() -> sendAndroidGetStoreInventoryComplete(handlerId, UNAVAILABLE));
    }

    /** Marshalled: may be called from any thread. */
    public static native void sendAndroidGetStoreInventoryComplete(int handlerId, String result);
}
