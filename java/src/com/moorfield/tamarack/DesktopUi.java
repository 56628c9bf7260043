package com.moorfield.tamarack;

import java.util.concurrent.Executors;
import java.util.concurrent.ScheduledExecutorService;
import java.util.concurrent.TimeUnit;

/**
 * The stand-in for the UI thread: the screens the desktop cannot show are printed, and their
 * answers come a short time later from here.
 */
final class DesktopUi {
    private static final ScheduledExecutorService timer = Executors.newSingleThreadScheduledExecutor(task -> {
        Thread thread = new Thread(task, "tamarack-ui");
        thread.setDaemon(true);
        return thread;
    });

    private DesktopUi() {}

    /** Prints what a screen would show. */
    static void show(String what) {
        System.out.println("[ui] " + what);
        System.out.flush();
    }

    /** Runs the task on the UI stand-in after the screen delay. */
    static void later(Runnable task) {
        // A recorded or replayed session counts the delay in frames, so the answer comes on the same frame each time.
        if (SessionTap.current().runsLater(guarded(task), AppEnvironment.uiDelayMillis())) return;
        timer.schedule(guarded(task), AppEnvironment.uiDelayMillis(), TimeUnit.MILLISECONDS);
    }

    /** Runs the task on the engine thread after the screen delay. */
    static void laterOnEngineThread(Runnable task) {
        later(() -> EngineThreadQueue.post(task));
    }

    static void now(Runnable task) {
        timer.execute(guarded(task));
    }

    private static Runnable guarded(Runnable task) {
        return () -> {
            try {
                task.run();
            } catch (RuntimeException | LinkageError e) {
                MFLog.error("UI task failed: " + e);
            }
        };
    }
}
