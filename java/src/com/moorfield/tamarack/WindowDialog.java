package com.moorfield.tamarack;

import java.util.ArrayDeque;
import java.util.function.IntConsumer;

/**
 * The Java side's dialogs drawn by the core in the host's window, one at a time, answered with
 * the mouse or the keys there. While the core shows one, the window's keys and the back key
 * are the dialog's, and the window's input is not the game's.
 */
final class WindowDialog {
    static final int KEY_ONE = 1;
    static final int KEY_TWO = 2;
    static final int KEY_RETURN = 3;
    static final int KEY_ESCAPE = 4;

    private static final class Pending {
        final int id;
        final String title;
        final String message;
        final String firstButton;
        final String secondButton;
        final IntConsumer answer;
        final Runnable otherwise;

        Pending(int id, String title, String message, String firstButton, String secondButton, IntConsumer answer,
                Runnable otherwise) {
            this.id = id;
            this.title = title;
            this.message = message;
            this.firstButton = firstButton;
            this.secondButton = secondButton;
            this.answer = answer;
            this.otherwise = otherwise;
        }
    }

    /** Draws the dialogs: the core outside tests. */
    interface Drawing {
        // Any thread: the dialog is drawn from the next frame on.
        void show(int id, String title, String message, String firstButton, String secondButton);

        // Engine thread: true when the key answered the dialog.
        boolean pressKey(int code);
    }

    private static final Drawing CORE = new Drawing() {
        @Override
        public void show(int id, String title, String message, String firstButton, String secondButton) {
            nativeShow(id, title, message, firstButton, secondButton);
        }

        @Override
        public boolean pressKey(int code) {
            return nativePressKey(code);
        }
    };

    private static volatile Drawing drawing = CORE;
    private static final Object lock = new Object();
    private static final ArrayDeque<Pending> waiting = new ArrayDeque<>();
    private static volatile boolean enabled;
    private static Pending open;  // handed to the core and not answered yet
    private static boolean shown;  // the core draws it
    private static int nextId = 1;

    private WindowDialog() {}

    static void setEnabled(boolean on) {
        enabled = on;
    }

    /** Null puts the core back. */
    static void setDrawing(Drawing newDrawing) {
        drawing = newDrawing == null ? CORE : newDrawing;
    }

    /**
     * Any thread: the dialog goes to the window, and the chosen button to `answer` (on the UI
     * stand-in). False when dialogs are not drawn in the window; `otherwise` answers it when
     * the core could not draw it after all.
     */
    static boolean offer(String title, String message, String firstButton, String secondButton, IntConsumer answer,
                         Runnable otherwise) {
        if (!enabled) return false;
        Pending failed;
        synchronized (lock) {
            waiting.addLast(new Pending(nextId++, title, message, firstButton, secondButton == null ? "" : secondButton,
                    answer, otherwise));
            failed = open == null ? showNext() : null;
        }
        if (failed != null) failed.otherwise.run();
        return true;
    }

    /** Under the lock: hands the next dialog to the core; the one the core cannot take, if so. */
    private static Pending showNext() {
        open = waiting.pollFirst();
        if (open == null) return null;
        try {
            drawing.show(open.id, open.title, open.message, open.firstButton, open.secondButton);
            return null;
        } catch (LinkageError e) {
            MFLog.error("WindowDialog: the core cannot draw dialogs: " + e);
            enabled = false;
            Pending failed = open;
            open = null;
            return failed;
        }
    }

    /** Called by the core on the engine thread once the dialog is drawn. */
    static void shown(int id) {
        synchronized (lock) {
            if (open != null && open.id == id) shown = true;
        }
    }

    /** Called by the core on the engine thread: the button chosen, or -1 when it was not drawn. */
    static void answered(int id, int buttonIndex) {
        Pending done;
        Pending failed;
        synchronized (lock) {
            if (open == null || open.id != id) return;
            done = open;
            shown = false;
            failed = showNext();
        }
        if (buttonIndex < 0) {
            done.otherwise.run();
        } else {
            // The answer may wait on the network (a sign-in does): never on the engine thread.
            DesktopUi.now(() -> done.answer.accept(buttonIndex));
        }
        if (failed != null) failed.otherwise.run();
    }

    static boolean isShown() {
        synchronized (lock) {
            return shown;
        }
    }

    /**
     * Engine thread: a key of the window ("text", "return", "escape", ...). While a dialog is
     * shown every key is its own; true then.
     */
    static boolean takeKey(String kind, String text) {
        if (!isShown()) return false;
        int code = keyCode(kind, text);
        if (code == 0) {
            MFLog.info("WindowDialog: a dialog is open: 1, 2, Return or Escape answers it");
        } else {
            drawing.pressKey(code);
        }
        return true;
    }

    /** Engine thread: the back key cancels a shown dialog, as on a device; true then. */
    static boolean takeBackKey() {
        if (!isShown()) return false;
        drawing.pressKey(KEY_ESCAPE);
        return true;
    }

    static int keyCode(String kind, String text) {
        switch (kind == null ? "" : kind) {
            case "return": return KEY_RETURN;
            case "escape": return KEY_ESCAPE;
            case "text":
                if ("1".equals(text)) return KEY_ONE;
                if ("2".equals(text)) return KEY_TWO;
                return 0;
            default: return 0;
        }
    }

    // Any thread: handed to the engine thread, which draws the dialog.
    private static native void nativeShow(int id, String title, String message, String firstButton,
                                          String secondButton);

    // Engine thread.
    private static native boolean nativePressKey(int code);
}
