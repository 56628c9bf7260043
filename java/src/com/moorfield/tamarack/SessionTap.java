package com.moorfield.tamarack;

import java.io.IOException;
import java.nio.file.Path;

/**
 * Where the inputs of a session meet the core: passed straight on in a live session, written
 * down on their way by a SessionRecorder, or played from a recording by a SessionReplayer. The
 * host calls it on the engine thread.
 */
class SessionTap {
    static final SessionTap LIVE = new SessionTap();
    private static volatile SessionTap current = LIVE;

    private final java.util.List<Delayed> delayed = new java.util.ArrayList<>();
    private volatile long frame;

    private static final class Delayed {
        final long dueFrame;
        final Runnable task;

        Delayed(long dueFrame, Runnable task) {
            this.dueFrame = dueFrame;
            this.task = task;
        }
    }

    static SessionTap current() {
        return current;
    }

    static void install(SessionTap tap) {
        current = tap == null ? LIVE : tap;
    }

    /** Before the core is configured: the data directory is ready and the host's options are final. */
    void sessionStarts(Path dataDirectory, HostOptions options) throws IOException {}

    /** At the start of each frame the director runs, before the Java side's engine-thread work. */
    void frameStarts(long frame) {
        this.frame = frame;
        runDelayed(frame);
    }

    /**
     * Runs the stand-in screens' delayed answers on a frame counted from the frame they were
     * asked on, rather than on a timer; false when this session keeps the timer.
     */
    boolean runsLater(Runnable task, long delayMillis) {
        if (this == LIVE) return false;
        long frames = Math.max(1, (delayMillis * DesktopHost.FRAMES_PER_SECOND + 999) / 1000);
        synchronized (delayed) {
            delayed.add(new Delayed(frame + frames, task));
        }
        return true;
    }

    private void runDelayed(long frame) {
        java.util.List<Runnable> due = new java.util.ArrayList<>();
        synchronized (delayed) {
            for (java.util.Iterator<Delayed> it = delayed.iterator(); it.hasNext(); ) {
                Delayed next = it.next();
                if (next.dueFrame <= frame) {
                    due.add(next.task);
                    it.remove();
                }
            }
        }
        for (Runnable task : due) task.run();
    }

    /** A scripted event, or a pause or resume asked for by a signal or the console, as it is handled. */
    void hostEvent(long frame, EventScript.Event event) {}

    /** Whether signals and the console may pause and resume the host (a replay plays the recorded ones). */
    boolean takesPauseRequests() {
        return true;
    }

    /** Engine thread: a touch of the window's mouse. */
    void windowTouch(String phase, float x, float y) {
        TamarackRenderer.touchFromWindow(phase, x, y);
    }

    /** Engine thread: a key of the window. */
    void windowKey(String kind, String text) {
        DesktopKeyboard.windowKey(kind, text);
    }

    /** A fact of the machine the core asks the Java side for (a replay answers the recorded one). */
    String deviceFact(String name, String live) {
        return live;
    }

    /** The button chosen in a social sign-in's dialog (a replay answers with the recorded one). */
    int signInChoice(int index) {
        return index;
    }

    /** Whether the window's own mouse and keys reach the core. */
    boolean takesWindowInput() {
        return true;
    }

    /**
     * Engine thread: sets the engine's clock to the host's frame clock, which a recorded session
     * uses so that its replay sees the same time steps (it starts well above 0, which the core
     * reads as "no time yet").
     */
    static void useFrameClock(long frame) {
        TamarackRenderer.nativeSetFrameClock(FRAME_CLOCK_START + frame / (double) DesktopHost.FRAMES_PER_SECOND);
    }

    static final double FRAME_CLOCK_START = 1000.0;

    /** The host has run its last frame. */
    void sessionEnds(long frames) {}
}
