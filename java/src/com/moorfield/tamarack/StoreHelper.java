package com.moorfield.tamarack;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.concurrent.atomic.AtomicLong;

/**
 * The app store on the desktop: the inventory is the assets' "store_inventory.json", and a
 * purchase of a product it lists succeeds with a made-up order id. Answers come a short time
 * later, from the UI stand-in, through the core's native method.
 */
public final class StoreHelper {
    static final String INVENTORY_FILE = "store_inventory.json";
    private static final AtomicLong orders = new AtomicLong();

    private StoreHelper() {}

    public static void androidGetStoreInventory(String products, String extra, boolean flag, int handlerId) {
        DesktopUi.show("store inventory asked for [" + products + "]");
        String inventory = readInventory();
        answer(handlerId, inventory != null ? inventory
                : JsonText.object("error", "no store inventory in the assets", "result", "failed"));
    }

    public static void androidPurchaseItem(String item, String a, String b, String c, int handlerId) {
        String inventory = readInventory();
        boolean listed = inventory != null && item != null && !item.isEmpty() && inventory.contains("\"" + item + "\"");
        if (!listed) {
            DesktopUi.show("purchase of " + item + ": no such product");
            answer(handlerId, JsonText.object("error", "unknown product", "product_id", item, "result", "failed"));
            return;
        }
        String order = "desktop-" + orders.incrementAndGet();
        DesktopUi.show("purchase of " + item + " completed, order " + order);
        answer(handlerId, JsonText.object("order_id", order, "product_id", item, "result", "success"));
    }

    /** The inventory text, or null when the assets have none. */
    static String readInventory() {
        Path assets = AppEnvironment.assetsDirectory();
        if (assets == null) return null;
        try {
            return new String(Files.readAllBytes(assets.resolve(INVENTORY_FILE)), StandardCharsets.UTF_8);
        } catch (IOException e) {
            MFLog.warn("No store inventory: " + e.getMessage());
            return null;
        }
    }

    private static void answer(int handlerId, String result) {
        // The core calls no script function for 0 or below; the answer is not sent at all.
        if (handlerId <= 0) return;
        DesktopUi.later(() -> sendAndroidGetStoreInventoryComplete(handlerId, result));
    }

    /** Marshalled: may be called from any thread. */
    public static native void sendAndroidGetStoreInventoryComplete(int handlerId, String result);
}
