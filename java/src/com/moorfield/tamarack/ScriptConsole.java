package com.moorfield.tamarack;

import java.util.Locale;
import java.util.function.Consumer;

/**
 * The host's script console: each line typed on standard input runs as Lua on the engine
 * thread between frames; a line that starts with ":" is one of the host's own keys instead
 * (":p" pauses, ":r" resumes, ":q" quits).
 */
final class ScriptConsole {
    private static final String PROMPT_HELP =
            "Script console: type Lua (an expression prints its value); :p pauses, :r resumes, :q quits";

    private ScriptConsole() {}

    static void start(Consumer<String> hostKeys) {
        ConsoleInput.setKeyHandler(line -> take(line, hostKeys));
        MFLog.info("DesktopHost pid " + ProcessHandle.current().pid()
                + ": SIGUSR1 or :p pauses, SIGUSR2 or :r resumes, :q quits");
        show(PROMPT_HELP);
    }

    private static void take(String line, Consumer<String> hostKeys) {
        String trimmed = line.trim();
        if (trimmed.startsWith(":")) {
            String key = trimmed.substring(1).trim().toLowerCase(Locale.ROOT);
            if (key.equals("p") || key.equals("r") || key.equals("q")) {
                hostKeys.accept(key);
            } else {
                show("error: unknown command " + trimmed + " (:p, :r and :q are the host's)");
            }
            return;
        }
        nativeRunLine(line);
    }

    /** Called by the core on the engine thread with what a line gave. */
    static void show(String text) {
        synchronized (System.out) {
            System.out.println(text);
            System.out.flush();
        }
    }

    // Any thread: the line is handed to the engine thread.
    private static native void nativeRunLine(String line);
}
