package com.moorfield.tamarack;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;
import java.util.stream.Stream;

/**
 * Records a live session. What the Java side's threads report (socket bytes and states, HTTP
 * answers, dialog answers) waits here and is handed to the core at the start of the next frame,
 * stamped with that frame, which is also when the core's own hand-off would have run it; the
 * host's scripted events and the window's input are written as they are handled. The stored
 * data the core starts from is written first, so a replay starts from the same state.
 */
final class SessionRecorder extends SessionTap {
    // The state the core and the Java side start from; logs, the local servers' files and
    // temporary files are not part of it.
    private static final List<String> NOT_RECORDED = List.of("logs", "local-servers", "tmp");
    private static final long MAX_DATA = 256L * 1024 * 1024;

    private final RecordingWriter writer;
    private final List<Pending> pending = new ArrayList<>();
    private final Map<Integer, String> downloadPaths = new ConcurrentHashMap<>();
    private final java.util.Set<String> recordedFacts = ConcurrentHashMap.newKeySet();
    private boolean failed;
    private long currentFrame;  // window input is stamped with the frame it is handled in
    // Touches that began on a dialog shown in the window, by id (the window's finger apart).
    private final java.util.Set<Integer> dialogTouches = new java.util.HashSet<>();
    private static final int WINDOW_FINGER = Integer.MIN_VALUE;

    private static final class Pending {
        final RecordingFormat.Kind kind;
        final byte[] payload;
        final Runnable delivery;

        Pending(RecordingFormat.Kind kind, byte[] payload, Runnable delivery) {
            this.kind = kind;
            this.payload = payload;
            this.delivery = delivery;
        }
    }

    private SessionRecorder(RecordingWriter writer) {
        this.writer = writer;
    }

    /** Opens the recording and puts the recorder between the Java side's stand-ins and the core. */
    static SessionRecorder start(Path file) throws IOException {
        SessionRecorder recorder = new SessionRecorder(new RecordingWriter(file));
        SocketTransport.setEvents(recorder.socketEvents());
        HttpManager.setRequestTap(recorder::noteRequest);
        HttpManager.setCompletions(recorder::httpCompleted);
        AlertPresenter.setSink(recorder::alertAnswered);
        SocialSignIn.setIdentityService(recorder::identityAsked);
        SessionTap.install(recorder);
        MFLog.info("SessionRecorder: recording to " + file);
        return recorder;
    }

    @Override
    void sessionStarts(Path dataDirectory, HostOptions options) throws IOException {
        try {
            writeStart(dataDirectory, options);
        } catch (IOException e) {
            failed = true;  // a recording without its start could not be replayed
            throw e;
        }
    }

    private void writeStart(Path dataDirectory, HostOptions options) throws IOException {
        RecordingFormat.Writer session = new RecordingFormat.Writer().integer(options.width).integer(options.height)
                .integer(options.debugKeys.size());
        for (Map.Entry<String, String> key : options.debugKeys.entrySet()) session.text(key.getKey()).text(key.getValue());
        writer.append(0, RecordingFormat.Kind.SESSION, session.toBytes());
        useFrameClock(0);
        // Made now if it is new, so that the replay answers with the same device id.
        DeviceIdentity.deviceId();
        long total = 0;
        for (Path file : storedFiles(dataDirectory)) {
            byte[] content = Files.readAllBytes(file);
            total += content.length;
            if (total > MAX_DATA) throw new IOException("the data directory holds more than " + MAX_DATA + " bytes to record");
            String name = dataDirectory.relativize(file).toString().replace(java.io.File.separatorChar, '/');
            writer.append(0, RecordingFormat.Kind.DATA_FILE, new RecordingFormat.Writer().text(name).bytes(content).toBytes());
        }
    }

    private static List<Path> storedFiles(Path dataDirectory) throws IOException {
        List<Path> files = new ArrayList<>();
        try (Stream<Path> paths = Files.walk(dataDirectory)) {
            paths.filter(Files::isRegularFile)
                    .filter(path -> !NOT_RECORDED.contains(dataDirectory.relativize(path).getName(0).toString()))
                    .sorted()
                    .forEach(files::add);
        }
        return files;
    }

    @Override
    void frameStarts(long frame) {
        currentFrame = frame;
        useFrameClock(frame);
        List<Pending> due;
        synchronized (pending) {
            due = new ArrayList<>(pending);
            pending.clear();
        }
        for (Pending input : due) {
            write(frame, input.kind, input.payload);
            try {
                input.delivery.run();
            } catch (LinkageError e) {
                MFLog.error("SessionRecorder cannot reach the core: " + e);
            }
        }
        super.frameStarts(frame);
    }

    @Override
    void hostEvent(long frame, EventScript.Event event) {
        if (goesToTheDialog(event)) return;
        write(frame, RecordingFormat.Kind.HOST_EVENT, new RecordingFormat.Writer().text(lineOf(event)).toBytes());
    }

    @Override
    void windowTouch(String phase, float x, float y) {
        if (!touchGoesToTheDialog(WINDOW_FINGER, phase.equals("began"), !phase.equals("moved"))) {
            write(currentFrame, RecordingFormat.Kind.WINDOW_TOUCH,
                    new RecordingFormat.Writer().text(phase).real(x).real(y).toBytes());
        }
        super.windowTouch(phase, x, y);
    }

    @Override
    void windowKey(String kind, String text) {
        if (!WindowDialog.isShown()) {
            write(currentFrame, RecordingFormat.Kind.WINDOW_KEY,
                    new RecordingFormat.Writer().text(kind).text(text == null ? "" : text).toBytes());
        }
        super.windowKey(kind, text);
    }

    /**
     * Input that answers a dialog shown in the window is left out: its answer is recorded, and
     * a replay, which draws no dialogs, plays that instead.
     */
    private boolean goesToTheDialog(EventScript.Event event) {
        switch (event.kind) {
            case TOUCH_BEGAN: return touchGoesToTheDialog(event.id, true, false);
            case TOUCH_MOVED: return touchGoesToTheDialog(event.id, false, false);
            case TOUCH_ENDED:
            case TOUCH_CANCELLED: return touchGoesToTheDialog(event.id, false, true);
            case BACK:
            case TEXT:
            case BACKSPACE:
            case RETURN: return WindowDialog.isShown();
            default: return false;
        }
    }

    /** A touch is the dialog's when it began while the dialog was shown: it claims new touches only. */
    private boolean touchGoesToTheDialog(int id, boolean began, boolean ends) {
        if (began) {
            if (!WindowDialog.isShown()) return false;
            dialogTouches.add(id);
            return true;
        }
        return ends ? dialogTouches.remove(id) : dialogTouches.contains(id);
    }

    @Override
    void sessionEnds(long frames) {
        try {
            if (!failed) {
                writer.finish(frames);
                MFLog.info("SessionRecorder: " + frames + " frames recorded to " + writer.target());
            }
        } catch (IOException e) {
            MFLog.error("SessionRecorder: the recording " + writer.target() + " could not be finished: " + e.getMessage());
        } finally {
            try {
                writer.close();
            } catch (IOException ignored) {
                // The partial file is gone or was never there.
            }
        }
    }

    /** The event as a line of the host's event script, without its frame. */
    static String lineOf(EventScript.Event event) {
        String name = event.kind.name().toLowerCase(java.util.Locale.ROOT);
        switch (event.kind) {
            case TOUCH_BEGAN:
            case TOUCH_MOVED:
            case TOUCH_ENDED:
            case TOUCH_CANCELLED:
                return name + " " + event.id + " " + event.x + " " + event.y;
            case TEXT:
                return name + " " + event.text;
            default:
                return name;
        }
    }

    private synchronized void write(long frame, RecordingFormat.Kind kind, byte[] payload) {
        if (failed) return;
        try {
            writer.append(frame, kind, payload);
        } catch (IOException e) {
            failed = true;
            MFLog.error("SessionRecorder: writing " + writer.target() + " failed, the recording is dropped: " + e.getMessage());
        }
    }

    private void enqueue(RecordingFormat.Kind kind, byte[] payload, Runnable delivery) {
        synchronized (pending) {
            pending.add(new Pending(kind, payload, delivery));
        }
    }

    private SocketTransport.Events socketEvents() {
        SocketTransport.Events core = SocketTransport.NATIVE_EVENTS;
        return new SocketTransport.Events() {
            @Override
            public void receivedBytes(byte[] bytes, int count) {
                byte[] copy = java.util.Arrays.copyOf(bytes, count);
                enqueue(RecordingFormat.Kind.SOCKET_BYTES, copy, () -> core.receivedBytes(copy, copy.length));
            }

            @Override
            public void stateChanged(int state) {
                enqueue(RecordingFormat.Kind.SOCKET_STATE, new RecordingFormat.Writer().integer(state).toBytes(),
                        () -> core.stateChanged(state));
            }

            @Override
            public void error(int code) {
                enqueue(RecordingFormat.Kind.SOCKET_ERROR, new RecordingFormat.Writer().integer(code).toBytes(),
                        () -> core.error(code));
            }

            @Override
            public void reconnected() {
                enqueue(RecordingFormat.Kind.SOCKET_RECONNECTED, new byte[0], core::reconnected);
            }
        };
    }

    /** Notes where a download goes, so its bytes can be recorded with its answer; the request goes on. */
    private boolean noteRequest(int requestId, String path, boolean toFile) {
        if (toFile) downloadPaths.put(requestId, path);
        return false;
    }

    private void httpCompleted(int requestId, int error, int status, int length, String body, String[] headers) {
        String path = downloadPaths.remove(requestId);
        byte[] file = null;
        if (path != null && error == HttpManager.ERR_NONE && status >= 200 && status < 300) {
            try {
                file = Files.readAllBytes(Path.of(path));
            } catch (IOException | RuntimeException e) {
                MFLog.warn("SessionRecorder cannot read the download of request " + requestId + ": " + e.getMessage());
            }
        }
        byte[] payload = new RecordingFormat.HttpAnswer(requestId, error, status, length, body, headers, file).encode();
        enqueue(RecordingFormat.Kind.HTTP_COMPLETE, payload,
                () -> HttpManager.onHttpComplete(requestId, error, status, length, body, headers));
    }

    /** The local identity service's answer, written when it is given (on the frame the dialog was answered). */
    private SocialSignIn.Identity identityAsked(String webService, SocialSignIn.Network network, String user)
            throws IOException {
        try {
            SocialSignIn.Identity identity = SocialSignIn.LOCAL_SERVICE.request(webService, network, user);
            writeIdentity(new RecordingFormat.IdentityAnswer(identity, null));
            return identity;
        } catch (IOException e) {
            writeIdentity(new RecordingFormat.IdentityAnswer(null, e.getMessage()));
            throw e;
        }
    }

    // Asked for by the Java side itself and answered in order in a replay: written with the next frame's inputs.
    private void writeIdentity(RecordingFormat.IdentityAnswer answer) {
        enqueue(RecordingFormat.Kind.IDENTITY_ANSWER, answer.encode(), () -> { });
    }

    @Override
    String deviceFact(String name, String live) {
        if (recordedFacts.add(name)) {
            enqueue(RecordingFormat.Kind.DEVICE_FACT, new RecordingFormat.Writer().text(name).text(live).toBytes(), () -> { });
        }
        return live;
    }

    @Override
    int signInChoice(int index) {
        enqueue(RecordingFormat.Kind.SIGN_IN_CHOICE, new RecordingFormat.Writer().integer(index).toBytes(), () -> { });
        return index;
    }

    private void alertAnswered(int callbackId, int buttonIndex) {
        enqueue(RecordingFormat.Kind.ALERT_ANSWER,
                new RecordingFormat.Writer().integer(callbackId).integer(buttonIndex).toBytes(),
                () -> tamarack.onAlertComplete(callbackId, buttonIndex));
    }
}
