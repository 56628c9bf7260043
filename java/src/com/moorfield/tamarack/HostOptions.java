package com.moorfield.tamarack;

import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.LinkedHashMap;
import java.util.Map;

/** The desktop host's command line. */
final class HostOptions {
    static final String USAGE = String.join("\n",
            "usage: DesktopHost [options]",
            "  --library FILE          the core library (default: property tamarack.library, else build/lib/libtamarack.so)",
            "  --assets DIR            the app's resources (default assets)",
            "  --data-dir DIR          writable directory (default ~/.local/share/tamarack)",
            "  --web-service URL       the web service (written to the data directory's deployment.properties)",
            "  --size WxH              surface size in pixels (default 1136x640)",
            "  --frames N              stop after N frames",
            "  --debug-key KEY=VALUE   set a debug key at start (repeatable)",
            "  --log-level N           the log threshold, 3 to 8",
            "  --alert-policy P        first, second or stdin (default first); without it a window asks the player",
            "  --social-user NAME      the local identity service's test user of social sign-ins (default pat)",
            "  --sign-in-answer A      accept or decline every social sign-in dialog (default: the alert policy)",
            "  --screenshot FILE       write the last frame as PNG",
            "  --events FILE           replay touches and keys stamped with frame numbers",
            "  --window                open a window for a person to play in (the default when a display answers):",
            "                          the demo's debug key autoplay is off unless --debug-key autoplay=... is given,",
            "                          script_errors on, and dialogs are answered in the window",
            "  --headless              draw off screen even when a display answers (tests, scripts, CI)",
            "  --watch                 load a changed script under the assets' lua/ again while the app runs,",
            "                          and draw script errors over the game (debug keys watch and script_errors)",
            "  --record FILE           record what reaches the core from outside to FILE",
            "  --replay FILE           play a recorded session back with no servers",
            "  --console               run lines typed on standard input as Lua between frames;",
            "                          \":p\", \":r\" and \":q\" pause, resume and quit",
            "  --help                  this text",
            "While running: SIGUSR1 or \"p\" on standard input pauses, SIGUSR2 or \"r\" resumes, \"q\" quits.");

    static final String AUTOPLAY_KEY = "autoplay";
    static final String WATCH_KEY = "watch";
    static final String SCRIPT_ERRORS_KEY = "script_errors";

    Path library;
    Path assets = Paths.get("assets");
    Path dataDir = Paths.get(System.getProperty("user.home"), ".local", "share", "tamarack");
    boolean dataDirGiven;
    private boolean sizeGiven;
    String webService;
    int width = 1136;
    int height = 640;
    long frames = -1;  // no limit
    final Map<String, String> debugKeys = new LinkedHashMap<>();
    Integer logLevel;
    AlertPresenter.Policy alertPolicy = AlertPresenter.Policy.FIRST;
    String socialUser;
    String signInAnswer;
    Path screenshot;
    Path events;
    boolean window;  // --window: a window is asked for (one opens by default when a display answers)
    boolean headless;
    boolean alertPolicyGiven;
    boolean console;
    boolean watch;
    boolean help;
    Path record;
    Path replay;

    static HostOptions parse(String[] args) {
        HostOptions options = new HostOptions();
        String libraryProperty = System.getProperty("tamarack.library");
        options.library = Paths.get(libraryProperty != null ? libraryProperty : "build/lib/libtamarack.so");
        for (int i = 0; i < args.length; i++) {
            String option = args[i];
            switch (option) {
                case "--help":
                case "-h":
                    options.help = true;
                    break;
                case "--window":
                    options.window = true;
                    break;
                case "--headless":
                    options.headless = true;
                    break;
                case "--console":
                    options.console = true;
                    break;
                case "--watch":
                    options.watch = true;
                    break;
                default:
                    if (i + 1 >= args.length) throw new IllegalArgumentException(known(option) + " needs a value");
                    options.set(option, args[++i]);
            }
        }
        if (options.window && options.headless) {
            throw new IllegalArgumentException("--window and --headless cannot be combined");
        }
        options.checkSessionOptions();
        options.checkConsoleOptions();
        options.turnOnTheScriptAuthorsTools(false);
        return options;
    }

    /** Once the host knows whether a window opens: what a window implies for the debug keys. */
    void applyWindowMode(boolean windowOpen) {
        if (!windowOpen) return;
        leaveThePlayToAPersonInAWindow();
        turnOnTheScriptAuthorsTools(true);
    }

    /**
     * A script author who watches the files, or plays in a window, sees script errors on the
     * screen unless the keys say otherwise.
     */
    private void turnOnTheScriptAuthorsTools(boolean windowOpen) {
        if (replay != null) return;
        if (watch) debugKeys.putIfAbsent(WATCH_KEY, "on");
        if (watch || windowOpen) debugKeys.putIfAbsent(SCRIPT_ERRORS_KEY, "on");
    }

    /** A replay runs the scripts it recorded: files changed on disk are never loaded into it. */
    void refuseReloadingInAReplay() {
        if (replay == null) return;
        if ("on".equals(debugKeys.get(WATCH_KEY))) {
            System.out.println("DesktopHost: a replay runs the recorded scripts; reloading them is off");
        }
        debugKeys.put(WATCH_KEY, "off");
    }

    /**
     * In a window a person signs in and plays their own turns: the demo plays by itself only when
     * asked to. A replay keeps the recorded keys.
     */
    private void leaveThePlayToAPersonInAWindow() {
        if (replay == null) debugKeys.putIfAbsent(AUTOPLAY_KEY, "off");
    }

    /** A replay takes its input, size and debug keys from the recording, and needs no web service. */
    private void checkSessionOptions() {
        if (replay == null) return;
        if (record != null) throw new IllegalArgumentException("--record and --replay cannot be combined");
        if (watch) throw new IllegalArgumentException("--replay plays the recorded scripts; --watch cannot be added");
        if (events != null) throw new IllegalArgumentException("--replay plays the recorded events; --events cannot be added");
        if (webService != null) throw new IllegalArgumentException("--replay needs no web service");
        if (!debugKeys.isEmpty()) throw new IllegalArgumentException("--replay sets the recorded debug keys; --debug-key cannot be added");
        if (sizeGiven) throw new IllegalArgumentException("--replay draws at the recorded size; --size cannot be given");
    }

    /**
     * What the console runs is not input a recording keeps: a replay could not take it, and a
     * recording made with it would not play back alike.
     */
    private void checkConsoleOptions() {
        if (!console) return;
        if (replay != null) throw new IllegalArgumentException("--console is unavailable during a replay: a replay takes no input");
        if (record != null) throw new IllegalArgumentException("--console cannot be recorded: --record and --console cannot be combined");
    }

    private static String known(String option) {
        switch (option) {
            case "--library": case "--assets": case "--data-dir": case "--web-service": case "--size":
            case "--frames": case "--debug-key": case "--log-level": case "--alert-policy":
            case "--screenshot": case "--events": case "--social-user": case "--sign-in-answer":
            case "--record": case "--replay":
                return option;
            default:
                throw new IllegalArgumentException("unknown option " + option);
        }
    }

    private void set(String option, String value) {
        switch (known(option)) {
            case "--library": library = Paths.get(value); break;
            case "--assets": assets = Paths.get(value); break;
            case "--data-dir": dataDir = Paths.get(value); dataDirGiven = true; break;
            case "--web-service": webService = parseWebService(value); break;
            case "--size": parseSize(value); break;
            case "--frames": frames = parseNumber(option, value, 1, Long.MAX_VALUE); break;
            case "--debug-key": parseDebugKey(value); break;
            case "--log-level": logLevel = (int) parseNumber(option, value, 3, 8); break;
            case "--alert-policy": alertPolicy = AlertPresenter.parsePolicy(value); alertPolicyGiven = true; break;
            case "--screenshot": screenshot = Paths.get(value); break;
            case "--events": events = Paths.get(value); break;
            case "--record": record = Paths.get(value); break;
            case "--replay": replay = Paths.get(value); break;
            case "--social-user": socialUser = value; break;
            case "--sign-in-answer": SocialSignIn.answerIndex(value); signInAnswer = value; break;
            default: throw new IllegalArgumentException("unknown option " + option);
        }
    }

    private static String parseWebService(String value) {
        String lower = value.toLowerCase(java.util.Locale.ROOT);
        if (!lower.startsWith("http://") && !lower.startsWith("https://")) {
            throw new IllegalArgumentException("--web-service must be an http:// or https:// URL: " + value);
        }
        return value;
    }

    private void parseSize(String value) {
        String[] parts = value.toLowerCase(java.util.Locale.ROOT).split("x", -1);
        if (parts.length != 2) throw new IllegalArgumentException("--size must be WIDTHxHEIGHT: " + value);
        sizeGiven = true;
        width = (int) parseNumber("--size", parts[0], 1, 16384);
        height = (int) parseNumber("--size", parts[1], 1, 16384);
    }

    private void parseDebugKey(String value) {
        int equals = value.indexOf('=');
        if (equals <= 0) throw new IllegalArgumentException("--debug-key must be KEY=VALUE: " + value);
        debugKeys.put(value.substring(0, equals), value.substring(equals + 1));
    }

    private static long parseNumber(String option, String value, long min, long max) {
        try {
            long number = Long.parseLong(value.trim());
            if (number < min || number > max) {
                throw new IllegalArgumentException(option + " must be between " + min + " and " + max + ": " + value);
            }
            return number;
        } catch (NumberFormatException e) {
            throw new IllegalArgumentException(option + " must be a whole number: " + value);
        }
    }
}
