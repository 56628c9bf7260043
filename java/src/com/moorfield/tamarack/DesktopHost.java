package com.moorfield.tamarack;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.locks.LockSupport;

/**
 * The desktop stand-in for the app: loads the core, owns the engine thread and calls the frame
 * entry point at the animation interval, forwards pause and resume, replays scripted input.
 */
public final class DesktopHost {
    static final int FRAMES_PER_SECOND = 60;
    static final long FRAME_NANOS = 1_000_000_000L / FRAMES_PER_SECOND;
    private static final int KEY_BACK = 4;

    private final HostOptions options;
    private final EventScript script;
    private final CountDownLatch finished = new CountDownLatch(1);
    private volatile boolean engineFailed;
    private volatile boolean stopRequested;
    private volatile Boolean pauseRequested;  // null: no change asked for
    private boolean paused;
    private volatile boolean windowMode;
    private long frame;

    DesktopHost(HostOptions options, EventScript script) {
        this.options = options;
        this.script = script;
    }

    public static void main(String[] args) {
        HostOptions options;
        EventScript script;
        try {
            options = HostOptions.parse(args);
            if (options.help) {
                System.out.println(HostOptions.USAGE);
                return;
            }
            script = options.events == null ? EventScript.empty() : EventScript.load(options.events);
        } catch (IllegalArgumentException | IOException e) {
            System.err.println("DesktopHost: " + e.getMessage());
            System.err.println(HostOptions.USAGE);
            System.exit(2);
            return;
        }
        if (options.replay != null) {
            try {
                script = SessionReplayer.prepare(options);
                options.refuseReloadingInAReplay();
            } catch (RecordingFormat.RecordingException | IOException e) {
                System.err.println("DesktopHost: cannot replay " + e.getMessage());
                System.exit(2);
                return;
            }
        }
        System.exit(new DesktopHost(options, script).run());
    }

    int run() {
        try {
            prepareJavaSide();
        } catch (IOException e) {
            System.err.println("DesktopHost: the data directory " + options.dataDir + " cannot be used: " + e.getMessage());
            return 1;
        }
        if (options.record != null) {
            try {
                SessionRecorder.start(options.record);
            } catch (IOException e) {
                System.err.println("DesktopHost: cannot record to " + options.record + ": " + e.getMessage());
                return 1;
            }
        }
        try {
            System.load(options.library.toAbsolutePath().toString());
        } catch (UnsatisfiedLinkError e) {
            System.err.println("DesktopHost: cannot load " + options.library + ": " + e.getMessage());
            return 1;
        }
        chooseWindowMode();
        installControls();
        Thread engine = new Thread(this::engineThread, "tamarack-engine");
        engine.start();
        try {
            finished.await();
            engine.join();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
        return engineFailed ? 1 : 0;
    }

    void requestStop() {
        stopRequested = true;
    }

    void requestPause(boolean pause) {
        if (!SessionTap.current().takesPauseRequests()) {
            MFLog.info("DesktopHost: the replay plays the recorded pauses; this request is ignored");
            return;
        }
        pauseRequested = pause;
    }

    private void prepareJavaSide() throws IOException {
        AppEnvironment.setDataDirectory(options.dataDir.toString());
        AppEnvironment.setAssetsDirectory(options.assets.toString());
        AlertPresenter.setPolicy(options.alertPolicy);
        if (options.socialUser != null) SocialSignIn.setUserName(options.socialUser);
        if (options.signInAnswer != null) SocialSignIn.setAnswer(options.signInAnswer);
        tamarack.setFinishHandler(this::requestStop);
        if (!Files.isDirectory(options.assets)) {
            MFLog.warn("DesktopHost: the assets directory " + options.assets + " does not exist");
        }
    }

    /** Before the core starts: the mode decides the debug keys it starts with. */
    private void chooseWindowMode() {
        WindowMode mode = WindowMode.choose(options, System.getenv("DISPLAY"), WindowMode::displayAnswers);
        MFLog.info("DesktopHost: " + mode.reason);
        windowMode = mode.window;
        options.applyWindowMode(mode.window);
        TamarackRenderer.setWindowRequested(mode.window);
        // A replay plays the recorded answers, and a policy given on the command line answers.
        WindowDialog.setEnabled(mode.window && options.replay == null && !options.alertPolicyGiven);
    }

    private void installControls() {
        SignalForwarder.handle("USR1", () -> requestPause(true));
        SignalForwarder.handle("USR2", () -> requestPause(false));
        SignalForwarder.handle("INT", this::requestStop);
        SignalForwarder.handle("TERM", this::requestStop);
        if (options.console) {
            ScriptConsole.start(this::hostKey);
            return;
        }
        ConsoleInput.setKeyHandler(this::hostKey);
        MFLog.info("DesktopHost pid " + ProcessHandle.current().pid()
                + ": SIGUSR1 or p pauses, SIGUSR2 or r resumes, q quits");
    }

    /** The host's own keys on standard input; anything else is ignored. */
    private void hostKey(String line) {
        switch (line.trim().toLowerCase(java.util.Locale.ROOT)) {
            case "p": requestPause(true); break;
            case "r": requestPause(false); break;
            case "q": requestStop(); break;
            default: break;
        }
    }

    private void engineThread() {
        try {
            startCore();
            long next = System.nanoTime();
            while (!stopRequested && (options.frames < 0 || frame < options.frames)) {
                frame++;
                tick();
                next = waitForNextFrame(next);
            }
            takeScreenshot();
        } catch (LinkageError e) {
            engineFailed = true;
            System.err.println("DesktopHost: the core lacks an entry point: " + e);
        } catch (IOException e) {
            engineFailed = true;
            System.err.println("DesktopHost: cannot prepare the data directory: " + e);
        } finally {
            SessionTap.current().sessionEnds(frame);
            finished.countDown();
        }
    }

    private void startCore() throws IOException {
        Path data = options.dataDir.toAbsolutePath();
        if (options.webService != null) DeploymentFile.setWebServiceHost(data, options.webService);
        SessionTap.current().sessionStarts(data, options);
        TamarackRenderer.nativeConfigure(options.assets.toAbsolutePath().toString(), data.toString());
        for (Map.Entry<String, String> key : options.debugKeys.entrySet()) {
            JNIUtils.defaultsSetDebugKey(key.getKey(), key.getValue());
        }
        DesktopKeyboard.setFrameSize(options.width, options.height);
        TamarackRenderer.nativeInit(options.width, options.height);
        if (windowMode && !WindowMode.surfaceIsAWindow()) {
            windowMode = false;
            MFLog.warn("DesktopHost: no window could be opened: running headless");
            WindowDialog.setEnabled(false);
        }
        // After the start, which sets its own threshold first.
        if (options.logLevel != null) JNIUtils.setLogLevel(options.logLevel);
    }

    /** One frame: pause changes, scripted input, the Java side's engine work, then drawing. */
    private void tick() {
        Boolean change = pauseRequested;
        SessionTap tap = SessionTap.current();
        if (change != null) {
            pauseRequested = null;
            tap.hostEvent(frame, new EventScript.Event(frame, change ? EventScript.Kind.PAUSE : EventScript.Kind.RESUME, 0, 0, 0));
            setPaused(change);
        }
        List<String> screenshots = new ArrayList<>();
        for (EventScript.Event event : script.eventsFor(frame)) {
            // A screenshot is output, not input: a recording leaves it out.
            if (event.kind == EventScript.Kind.SCREENSHOT) {
                screenshots.add(event.text);
                continue;
            }
            tap.hostEvent(frame, event);
            dispatch(event);
        }
        if (paused) return;
        tap.frameStarts(frame);
        EngineThreadQueue.runPending();
        TamarackRenderer.nativeRender();
        for (String file : screenshots) {
            TamarackRenderer.nativeScreenshot(Paths.get(file).toAbsolutePath().toString());
        }
    }

    private void setPaused(boolean pause) {
        if (pause == paused) return;
        paused = pause;
        MFLog.info("DesktopHost " + (pause ? "pauses" : "resumes") + " at frame " + frame);
        if (pause) {
            TamarackRenderer.nativeOnPause();
        } else {
            // As on a device, the app comes back with a fresh drawing surface before it resumes.
            TamarackRenderer.nativeInit(options.width, options.height);
            TamarackRenderer.nativeOnResume();
        }
    }

    private void dispatch(EventScript.Event event) {
        switch (event.kind) {
            case PAUSE: setPaused(true); break;
            case RESUME: setPaused(false); break;
            case BACK: pressBack(); break;
            case TOUCH_BEGAN: TamarackRenderer.nativeTouchesBegin(event.id, event.x, event.y); break;
            case TOUCH_MOVED: TamarackRenderer.nativeTouchesMove(event.id, event.x, event.y); break;
            case TOUCH_ENDED: TamarackRenderer.nativeTouchesEnd(event.id, event.x, event.y); break;
            case TOUCH_CANCELLED: TamarackRenderer.nativeTouchesCancel(event.id, event.x, event.y); break;
            case TEXT: if (!WindowDialog.takeKey("text", event.text)) DesktopKeyboard.type(event.text); break;
            case BACKSPACE: if (!WindowDialog.takeKey("backspace", "")) DesktopKeyboard.backspace(); break;
            case RETURN: if (!WindowDialog.takeKey("return", "")) DesktopKeyboard.pressReturn(); break;
            default: break;
        }
    }

    /**
     * The activity hands the back key to the scripts; the engine's keypad hears it too. A dialog
     * shown in the window takes it instead, as a cancel.
     */
    static void pressBack() {
        if (WindowDialog.takeBackKey()) return;
        JNIUtils.onPostNotification("notification.keycodeback.pressed", "");
        TamarackRenderer.nativeKeyDown(KEY_BACK);
    }

    private void takeScreenshot() {
        if (options.screenshot == null) return;
        TamarackRenderer.nativeScreenshot(options.screenshot.toAbsolutePath().toString());
    }

    /** Sleeps to the next frame time; after a long stall the schedule restarts from now. */
    private static long waitForNextFrame(long previous) {
        long next = previous + FRAME_NANOS;
        long now = System.nanoTime();
        if (next < now - 4 * FRAME_NANOS) return now;
        while ((now = System.nanoTime()) < next) LockSupport.parkNanos(next - now);
        return next;
    }
}
