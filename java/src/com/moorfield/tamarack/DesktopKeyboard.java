package com.moorfield.tamarack;

/**
 * The desktop's stand-in for the device keyboard. The engine opens and closes it; while it is
 * open, typed text, backspace and return (from the window's keys or from scripted events) go to
 * the engine's text input as the platform keyboard would send them. It is a physical keyboard,
 * so it covers no part of the screen: the engine hears it shown as a rectangle of no height at
 * the bottom edge. Engine thread only.
 */
final class DesktopKeyboard {
    private static boolean shown;
    private static int frameWidth = 1136;
    private static int frameHeight = 640;

    private DesktopKeyboard() {}

    static void setFrameSize(int width, int height) {
        frameWidth = width;
        frameHeight = height;
    }

    static boolean isShown() {
        return shown;
    }

    /** The engine wants the keyboard; it hears it shown at the next frame, as from a device. */
    static void show() {
        if (shown) return;
        shown = true;
        MFLog.info("DesktopKeyboard: shown");
        EngineThreadQueue.post(() -> {
            // Closed again in the meantime: the news is stale.
            if (shown) TamarackRenderer.nativeKeyboardDidShow(0, frameHeight, frameWidth, 0);
        });
    }

    /** The engine, or the player, closes the keyboard. */
    static void hide() {
        if (!shown) return;
        shown = false;
        MFLog.info("DesktopKeyboard: hidden");
        EngineThreadQueue.post(() -> {
            if (!shown) TamarackRenderer.nativeKeyboardDidHide(0, frameHeight, frameWidth, 0);
        });
    }

    static void type(String text) {
        if (text.isEmpty() || !acceptsInput("text")) return;
        TamarackRenderer.nativeInsertText(text);
    }

    static void backspace() {
        if (acceptsInput("backspace")) TamarackRenderer.nativeDeleteBackward();
    }

    static void pressReturn() {
        if (acceptsInput("return")) TamarackRenderer.nativeInsertText("\n");
    }

    /**
     * A key of the window: "text" (with its text), "backspace", "return" or "escape". Escape is
     * the device's back key, which first closes an open keyboard, as on a device. While a dialog
     * is drawn in the window the keys are its own.
     */
    static void windowKey(String kind, String text) {
        if (WindowDialog.takeKey(kind, text)) return;
        switch (kind) {
            case "text": type(text == null ? "" : text); break;
            case "backspace": backspace(); break;
            case "return": pressReturn(); break;
            case "escape": escape(); break;
            default: break;
        }
    }

    private static void escape() {
        if (shown) {
            hide();
            return;
        }
        MFLog.info("DesktopKeyboard: Escape is the back key");
        DesktopHost.pressBack();
    }

    private static boolean acceptsInput(String what) {
        if (shown) return true;
        MFLog.info("DesktopKeyboard: no keyboard is shown; " + what + " dropped");
        return false;
    }
}
