package com.moorfield.tamarack;

/**
 * The drawing surface's entry points into the core, all called on the engine thread: configure
 * first, then init (first start or re-creation), then one render per frame.
 */
public final class TamarackRenderer {
    private static volatile boolean windowRequested;

    private TamarackRenderer() {}

    /** Whether the host was asked for a real window (the renderer falls back to headless). */
    public static boolean isWindowRequested() {
        return windowRequested;
    }

    static void setWindowRequested(boolean requested) {
        windowRequested = requested;
    }

    public static native void nativeConfigure(String assetsDir, String dataDir);

    public static native void nativeInit(int width, int height);

    public static native void nativeRender();

    public static native void nativeOnPause();

    public static native void nativeOnResume();

    public static native void nativeTouchesBegin(int id, float x, float y);

    public static native void nativeTouchesMove(int id, float x, float y);

    public static native void nativeTouchesEnd(int id, float x, float y);

    public static native void nativeTouchesCancel(int id, float x, float y);

    public static native void nativeKeyDown(int keyCode);

    public static native void nativeScreenshot(String path);
}
