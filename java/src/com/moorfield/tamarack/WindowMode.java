package com.moorfield.tamarack;

/**
 * Whether the host opens a window: by default when a display answers, so that a person's first
 * run shows the game; headless when asked to, or when there is no display to show it on.
 */
final class WindowMode {
    /** Asks the X server named by the display name whether it answers. */
    interface DisplayProbe {
        boolean answers(String display);
    }

    final boolean window;
    /** Which mode and why, for the log. */
    final String reason;

    private WindowMode(boolean window, String reason) {
        this.window = window;
        this.reason = reason;
    }

    static WindowMode choose(HostOptions options, String display, DisplayProbe probe) {
        if (options.headless) return new WindowMode(false, "--headless: running headless");
        if (display == null || display.isEmpty()) return new WindowMode(false, "no display: running headless");
        if (!probe.answers(display)) {
            return new WindowMode(false, "the display " + display + " does not answer: running headless");
        }
        return new WindowMode(true, (options.window ? "--window: the display " : "the display ") + display
                + " answers: opening a window");
    }

    /** The core's probe; a core without it leaves the answer to the window's own attempt. */
    static boolean displayAnswers(String display) {
        try {
            return nativeDisplayAnswers(display);
        } catch (LinkageError e) {
            return true;
        }
    }

    /** Engine thread, once the surface is made: whether it is a window after all. */
    static boolean surfaceIsAWindow() {
        try {
            return nativeHasWindow();
        } catch (LinkageError e) {
            return false;
        }
    }

    private static native boolean nativeDisplayAnswers(String display);

    private static native boolean nativeHasWindow();
}
