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

    /** The engine's clock, in seconds, from now on set by the host before each frame. */
    public static native void nativeSetFrameClock(double seconds);

    public static native void nativeOnPause();

    public static native void nativeOnResume();

    public static native void nativeTouchesBegin(int id, float x, float y);

    public static native void nativeTouchesMove(int id, float x, float y);

    public static native void nativeTouchesEnd(int id, float x, float y);

    public static native void nativeTouchesCancel(int id, float x, float y);

    public static native void nativeKeyDown(int keyCode);

    public static native void nativeScreenshot(String path);

    /** Text the keyboard typed; "\n" is the return key. */
    public static native void nativeInsertText(String text);

    public static native void nativeDeleteBackward();

    /** The keyboard's rectangle in frame pixels, origin at the top left. */
    public static native void nativeKeyboardDidShow(float x, float y, float width, float height);

    public static native void nativeKeyboardDidHide(float x, float y, float width, float height);

    /** Called by the engine when a text input wants the keyboard; text is what it holds. */
    public static void showKeyboard(String text) {
        DesktopKeyboard.show();
    }

    /** Called by the engine when no text input wants the keyboard any more. */
    public static void hideKeyboard() {
        DesktopKeyboard.hide();
    }

    /** Called by the core for the window's left mouse button ("began", "moved", "ended"), in frame pixels. */
    public static void onWindowTouch(String phase, float x, float y) {
        if (!SessionTap.current().takesWindowInput()) return;
        EngineThreadQueue.post(() -> SessionTap.current().windowTouch(phase, x, y));
    }

    static void touchFromWindow(String phase, float x, float y) {
        switch (phase) {
            case "began": nativeTouchesBegin(0, x, y); break;
            case "moved": nativeTouchesMove(0, x, y); break;
            case "ended": nativeTouchesEnd(0, x, y); break;
            default: break;
        }
    }

    /** Called by the core for each key pressed in the window; typed at the next frame. */
    public static void onWindowKey(String kind, String text) {
        if (!SessionTap.current().takesWindowInput()) return;
        EngineThreadQueue.post(() -> SessionTap.current().windowKey(kind, text));
    }
}
