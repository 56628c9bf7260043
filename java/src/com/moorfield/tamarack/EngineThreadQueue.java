package com.moorfield.tamarack;

import java.util.ArrayList;
import java.util.List;

/**
 * Work the Java side must do on the engine thread (the synchronous native entry points such as
 * resumeDirector). The host runs it at the start of every frame; without a host nothing runs
 * it unless runPending is called.
 */
public final class EngineThreadQueue {
    private static final List<Runnable> pending = new ArrayList<>();

    private EngineThreadQueue() {}

    public static void post(Runnable task) {
        synchronized (pending) {
            pending.add(task);
        }
    }

    /** Runs what was posted so far, in posting order; call it on the engine thread. */
    public static int runPending() {
        List<Runnable> batch;
        synchronized (pending) {
            if (pending.isEmpty()) return 0;
            batch = new ArrayList<>(pending);
            pending.clear();
        }
        for (Runnable task : batch) {
            try {
                task.run();
            } catch (RuntimeException | LinkageError e) {
                MFLog.error("Engine-thread task failed: " + e);
            }
        }
        return batch.size();
    }
}
