package com.moorfield.tamarack;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Locale;

/**
 * Device and app facts for the native core, taken from the desktop it runs on, the platform
 * queries and commands of the utilities class, and the core's entry points on this class.
 */
public final class JNIUtils {
    // Current platforms hide the Wi-Fi hardware address behind this constant; so does the desktop.
    static final String HIDDEN_MAC_ADDRESS = "02:00:00:00:00:00";

    private JNIUtils() {}

    // ---- Device and application information ----

    // The machine's own facts go through the session tap, so a replay on another machine answers the recorded ones.
    public static String getOSVersion() {
        return SessionTap.current().deviceFact("os_version", System.getProperty("os.version", ""));
    }

    public static boolean isTablet() {
        return Boolean.parseBoolean(SessionTap.current().deviceFact("tablet", String.valueOf(Boolean.getBoolean("tamarack.tablet"))));
    }

    public static String getAppVersionString() {
        return getAppVersionNameString() + " (" + TamarackApplication.getAppMetaData("VERSION_CODE", "0") + ")";
    }

    public static String getAppVersionNameString() {
        return TamarackApplication.getAppMetaData("VERSION_NAME", "");
    }

    public static String getAppName() {
        return TamarackApplication.getAppMetaData("APP_NAME", "");
    }

    public static String getDeviceID() {
        return DeviceIdentity.deviceId();
    }

    public static String androidGetDeviceModel() {
        return SessionTap.current().deviceFact("model", desktopModel());
    }

    private static String desktopModel() {
        String product = readSystemText(Paths.get("/sys/devices/virtual/dmi/id/product_name"));
        if (!product.isEmpty()) return product;
        return System.getProperty("os.name", "desktop") + " " + System.getProperty("os.arch", "");
    }

    public static String androidGetLanguage() {
        String language = Locale.getDefault().getLanguage();
        return SessionTap.current().deviceFact("language", language.isEmpty() ? "en" : language);
    }

    public static String getWIFIMacAddress() {
        return HIDDEN_MAC_ADDRESS;
    }

    /** A desktop has no telephony. */
    public static String androidGetIMEI() {
        return "";
    }

    public static String androidGetAndroidID() {
        return DeviceIdentity.androidId();
    }

    public static String androidGetODIN1() {
        return Digests.ofText("SHA-1", DeviceIdentity.androidId());
    }

    public static String androidGetODINMD5() {
        return Digests.ofText("MD5", DeviceIdentity.androidId());
    }

    public static String getSHA256HashString(String text) {
        return Digests.ofText("SHA-256", text);
    }

    public static String getSHA1HashString(String text) {
        return Digests.ofText("SHA-1", text);
    }

    /** The crash text recorded by the crash handler (this run's or a previous one's), then cleared. */
    public static String androidGetCrashInformationAndClear() {
        return CrashRecord.takeAndClear();
    }

    // ---- Platform queries ----

    public static boolean androidIsPushEnabled() {
        return Boolean.getBoolean("tamarack.pushEnabled");
    }

    public static String getTemporaryPath() {
        return AppEnvironment.temporaryDirectory().toString();
    }

    public static float getDisplayDensity() {
        String value = System.getProperty("tamarack.displayDensity", "1.0");
        try {
            float density = Float.parseFloat(value);
            return density > 0 ? density : 1.0f;
        } catch (NumberFormatException e) {
            MFLog.warn("tamarack.displayDensity is not a number: " + value);
            return 1.0f;
        }
    }

    /** The MD5 of the file's bytes in lower-case hex; "" when it cannot be read. */
    public static String androidGetFileMd5(String path) {
        if (path == null || path.isEmpty()) return "";
        try {
            return Digests.ofFile("MD5", Paths.get(path));
        } catch (IOException | RuntimeException e) {
            MFLog.warn("Could not hash " + path + ": " + e.getMessage());
            return "";
        }
    }

    // ---- Platform commands ----

    /** The player confirmed leaving with the back key: the app closes. */
    public static void androidKeycodeBackPressConfirmed() {
        DesktopUi.show("back key confirmed: the app closes");
        tamarack.finish();
    }

    public static void androidSetLocalNotifications(String text) {
        DesktopUi.show("local notifications set: " + text);
    }

    public static void androidShare(String t1, String t2, String t3, String t4, String t5, int handlerId) {
        DesktopUi.show("share sheet: [" + t1 + "] [" + t2 + "] [" + t3 + "] [" + t4 + "] [" + t5 + "] handler=" + handlerId);
    }

    public static void androidInitPartnerManager(String config) {
        DesktopUi.show("partner offers configured (" + (config == null ? 0 : config.length()) + " characters)");
    }

    /**
     * The offer screen is printed; the desktop's offer system holds no offers, and says so as the
     * device's does when it has none to show.
     */
    public static void androidShowPartnerManager(String type, String tag, String randomId, int handlerId) {
        DesktopUi.show("partner offer screen: type=" + type + " tag=" + tag + " randomID=" + randomId
                + " handler=" + handlerId + " (no offers)");
        reportNoOffers();
    }

    public static void androidShowPartner(String partner, String type, String randomId, int handlerId) {
        DesktopUi.show("partner screen: partner=" + partner + " type=" + type + " randomID=" + randomId
                + " handler=" + handlerId + " (no offers)");
        reportNoOffers();
    }

    public static void androidNGageCommand(String command) {
        DesktopUi.show("engagement command: " + command);
    }

    private static void reportNoOffers() {
        DesktopUi.later(() -> onPostNotification("notification.modal_dialog", "notification.modal_dialog.no_offers"));
    }

    private static String readSystemText(Path file) {
        try {
            String text = new String(Files.readAllBytes(file), StandardCharsets.UTF_8).trim();
            return "None".equals(text) ? "" : text;
        } catch (IOException | SecurityException e) {
            return "";
        }
    }

    // ---- Entry points of the native core (marshalled ones may be called from any thread;
    // the others on the engine thread) ----

    public static native void onPostNotification(String name, String objectText);

    public static native void callLuaHandlerNative(String command, String data);

    public static native void sendCallLuaHandlerWithString(int handlerId, String text);

    public static native void callLuaHandlerNativeSynchronous(String command);

    public static native String getLuaConstantValueForKey(String key);

    public static native String defaultsGetStringForKey(String key, String defaultValue);

    public static native void defaultsSetStringForKey(String key, String value);

    public static native String debugGetDebugKey(String key);

    public static native void defaultsSetDebugKey(String key, String value);

    public static native void pauseDirector();

    public static native void resumeDirector();

    public static native void directorPurgeCachedData();

    public static native String getNativeBuildType();

    public static native String getAppConstHTTPServerAddress();

    public static native String getAppConstFacebookAppID();

    public static native boolean isCompromised();

    public static native int getLogLevel();

    public static native void setLogLevel(int level);

    public static native void logSplunkNative(String key, String value, String message);

    public static native void logSplunkStringDictNative(String line);
}
