package com.moorfield.tamarack;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;

/**
 * Plays a recorded session with no servers: the Java side's socket opens nothing and its HTTP
 * client asks nobody, and at the start of each frame the core is handed what reached it on
 * that frame of the recording, through the same entry points. The recording's scripted
 * events, surface size, debug keys and stored data stand in for the host's own.
 */
final class SessionReplayer extends SessionTap {
    private final RecordingFormat.Recording recording;
    private final String source;
    private final Map<Integer, String> downloadPaths = new ConcurrentHashMap<>();
    private int next;
    private final Map<RecordingFormat.Kind, Integer> nextAsked = new java.util.EnumMap<>(RecordingFormat.Kind.class);
    private int played;

    private final Map<String, String> deviceFacts = new java.util.HashMap<>();

    private SessionReplayer(RecordingFormat.Recording recording, String source) {
        this.recording = recording;
        this.source = source;
        for (RecordingFormat.Record record : recording.records) {
            if (record.kind != RecordingFormat.Kind.DEVICE_FACT) continue;
            RecordingFormat.Reader reader = new RecordingFormat.Reader(record.payload);
            deviceFacts.put(reader.text(), reader.text());
        }
    }

    /** Reads and checks the whole recording; nothing is played from a file that fails a check. */
    static SessionReplayer load(Path file) throws RecordingFormat.RecordingException {
        byte[] bytes;
        try {
            if (Files.size(file) > RecordingFormat.MAX_FILE) {
                throw new RecordingFormat.RecordingException(file + ": longer than " + RecordingFormat.MAX_FILE
                        + " bytes, not a recording this host plays");
            }
            bytes = Files.readAllBytes(file);
        } catch (java.nio.file.NoSuchFileException e) {
            throw new RecordingFormat.RecordingException(file + ": no such file");
        } catch (IOException e) {
            throw new RecordingFormat.RecordingException(file + ": cannot be read: " + e.getMessage());
        }
        RecordingFormat.Recording recording = RecordingReader.read(bytes, file.toString());
        checkStart(recording.records, file.toString());
        return new SessionReplayer(recording, file.toString());
    }

    /**
     * Loads the recording named by --replay and fixes the host's options from it: surface size,
     * debug keys, frames to run (unless --frames is given) and a data directory of its own (a
     * fresh temporary one unless --data-dir names an empty one). Answers the recorded events.
     */
    static EventScript prepare(HostOptions options) throws RecordingFormat.RecordingException, IOException {
        SessionReplayer replayer = load(options.replay);
        options.width = replayer.surfaceWidth();
        options.height = replayer.surfaceHeight();
        options.debugKeys.putAll(replayer.debugKeys());
        if (options.frames < 0) options.frames = Math.max(1, replayer.frames());
        options.dataDir = replayDataDirectory(options);
        options.alertPolicy = AlertPresenter.Policy.FIRST;  // every answer comes from the recording
        EventScript events = replayer.events();
        replayer.install();
        return events;
    }

    /** Stored data the replay would overwrite is never touched: the directory must be new or empty. */
    private static Path replayDataDirectory(HostOptions options) throws IOException {
        if (!options.dataDirGiven) {
            Path directory = Files.createTempDirectory("tamarack-replay-");
            Runtime.getRuntime().addShutdownHook(new Thread(() -> deleteRecursively(directory)));
            return directory;
        }
        if (Files.isDirectory(options.dataDir)) {
            try (java.util.stream.Stream<Path> entries = Files.list(options.dataDir)) {
                if (entries.findAny().isPresent()) {
                    throw new IOException(options.replay + ": the data directory " + options.dataDir
                            + " is not empty; a replay starts from the recorded stored data in a new or empty one");
                }
            }
        }
        return options.dataDir;
    }

    private static void deleteRecursively(Path directory) {
        try (java.util.stream.Stream<Path> paths = Files.walk(directory)) {
            paths.sorted(java.util.Comparator.reverseOrder()).forEach(path -> path.toFile().delete());
        } catch (IOException ignored) {
            // Left for the system's cleaning of temporary files.
        }
    }

    /** The session record comes first, then the stored files, all before frame 1; file names stay inside. */
    private static void checkStart(List<RecordingFormat.Record> records, String source)
            throws RecordingFormat.RecordingException {
        if (records.isEmpty() || records.get(0).kind != RecordingFormat.Kind.SESSION) {
            throw new RecordingFormat.RecordingException(source + ": the first record is not the session record");
        }
        for (int i = 1; i < records.size(); i++) {
            RecordingFormat.Record record = records.get(i);
            boolean startRecord = record.kind == RecordingFormat.Kind.SESSION || record.kind == RecordingFormat.Kind.DATA_FILE;
            boolean inStart = i == 1 || records.get(i - 1).kind == RecordingFormat.Kind.DATA_FILE;
            if (startRecord && (record.frame != 0 || !inStart || record.kind == RecordingFormat.Kind.SESSION)) {
                throw new RecordingFormat.RecordingException(source + ": record " + (i + 1) + " ("
                        + record.kind.wireName() + ") belongs to the start of the recording");
            }
            if (record.kind == RecordingFormat.Kind.DATA_FILE) {
                String name = new RecordingFormat.Reader(record.payload).text();
                if (!isSafeName(name)) {
                    throw new RecordingFormat.RecordingException(source + ": record " + (i + 1)
                            + " (data_file) names a file outside the data directory: " + name);
                }
            }
        }
    }

    /** A relative path of plain names, so that it cannot leave the data directory. */
    static boolean isSafeName(String name) {
        if (name.isEmpty() || name.startsWith("/") || name.indexOf('\\') >= 0 || name.indexOf('\0') >= 0) return false;
        for (String part : name.split("/", -1)) {
            if (part.isEmpty() || part.equals(".") || part.equals("..")) return false;
        }
        return true;
    }

    long frames() {
        return recording.frames;
    }

    int surfaceWidth() {
        return sessionReader().integer();
    }

    int surfaceHeight() {
        RecordingFormat.Reader reader = sessionReader();
        reader.integer();
        return reader.integer();
    }

    Map<String, String> debugKeys() {
        RecordingFormat.Reader reader = sessionReader();
        reader.integer();
        reader.integer();
        Map<String, String> keys = new LinkedHashMap<>();
        for (int count = reader.count(); count > 0; count--) keys.put(reader.text(), reader.text());
        return keys;
    }

    private RecordingFormat.Reader sessionReader() {
        return new RecordingFormat.Reader(recording.records.get(0).payload);
    }

    /** The recorded scripted events and pauses, as an event script. */
    EventScript events() {
        StringBuilder lines = new StringBuilder();
        for (RecordingFormat.Record record : recording.records) {
            if (record.kind != RecordingFormat.Kind.HOST_EVENT) continue;
            lines.append(record.frame).append(' ').append(new RecordingFormat.Reader(record.payload).text()).append('\n');
        }
        return EventScript.parse(lines.toString(), source);
    }

    /** Puts the recording in place of the network and of the dialogs' answers. */
    void install() {
        SocketTransport.setOffline(true);
        HttpManager.setRequestTap(this::noteRequest);
        AlertPresenter.setPolicy(AlertPresenter.Policy.FIRST);
        AlertPresenter.setSink((callbackId, buttonIndex) -> { });  // the recorded answer is played instead
        SocialSignIn.setIdentityService(this::recordedIdentity);
        SessionTap.install(this);
        MFLog.info("SessionReplayer: replaying " + source + " (" + recording.records.size() + " records, "
                + recording.frames + " frames)");
    }

    @Override
    void sessionStarts(Path dataDirectory, HostOptions options) throws IOException {
        useFrameClock(0);
        for (RecordingFormat.Record record : recording.records) {
            if (record.kind != RecordingFormat.Kind.DATA_FILE) continue;
            RecordingFormat.Reader reader = new RecordingFormat.Reader(record.payload);
            Path target = dataDirectory.resolve(reader.text());
            AppEnvironment.createPrivateDirectories(target.getParent());
            AppEnvironment.writePrivateFileAtomically(target, reader.bytes());
        }
    }

    /** Gives the Java side its network and dialogs back (a replay in a test's JVM). */
    void uninstall() {
        SocketTransport.setOffline(false);
        HttpManager.setRequestTap(HttpManager.NETWORK);
        AlertPresenter.setSink(tamarack::onAlertComplete);
        SocialSignIn.setIdentityService(SocialSignIn.LOCAL_SERVICE);
        SessionTap.install(null);
    }

    @Override
    void frameStarts(long frame) {
        useFrameClock(frame);
        playDue(frame);
        super.frameStarts(frame);
    }

    /** Hands the core what reached it up to this frame of the recording. */
    void playDue(long frame) {
        List<RecordingFormat.Record> records = recording.records;
        while (next < records.size() && records.get(next).frame <= frame) {
            RecordingFormat.Record record = records.get(next++);
            try {
                if (deliver(record)) played++;
            } catch (LinkageError e) {
                MFLog.error("SessionReplayer cannot reach the core: " + e);
            } catch (IOException e) {
                MFLog.error("SessionReplayer: record " + next + " (" + record.kind.wireName() + "): " + e.getMessage());
            }
        }
    }

    private boolean deliver(RecordingFormat.Record record) throws IOException {
        RecordingFormat.Reader reader = new RecordingFormat.Reader(record.payload);
        switch (record.kind) {
            case SOCKET_BYTES:
                SocketTransport.onAndroidReceiveBytes(record.payload, record.payload.length);
                return true;
            case SOCKET_STATE:
                SocketTransport.onAndroidSocketChangeState(reader.integer());
                return true;
            case SOCKET_ERROR:
                SocketTransport.onAndroidSocketError(reader.integer());
                return true;
            case SOCKET_RECONNECTED:
                SocketTransport.onAndroidSocketReconnect();
                return true;
            case HTTP_COMPLETE:
                answerRequest(RecordingFormat.HttpAnswer.read(reader));
                return true;
            case ALERT_ANSWER:
                tamarack.onAlertComplete(reader.integer(), reader.integer());
                return true;
            case WINDOW_TOUCH:
                super.windowTouch(reader.text(), reader.real(), reader.real());
                return true;
            case WINDOW_KEY:
                super.windowKey(reader.text(), reader.text());
                return true;
            default:
                // The start records were used before the core started; host events run as the event script.
                return false;
        }
    }

    private void answerRequest(RecordingFormat.HttpAnswer answer) throws IOException {
        String path = downloadPaths.remove(answer.requestId);
        if (answer.file != null) {
            if (path == null) {
                MFLog.warn("SessionReplayer: request " + answer.requestId
                        + " was not asked for as a download in this replay; its recorded file is dropped");
            } else {
                Path target = Path.of(path).toAbsolutePath();
                Path temporary = Files.createTempFile(target.getParent(), "." + target.getFileName(), ".part");
                try {
                    Files.write(temporary, answer.file);
                    Files.move(temporary, target, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
                } finally {
                    Files.deleteIfExists(temporary);
                }
            }
        }
        HttpManager.onHttpComplete(answer.requestId, answer.error, answer.status, answer.length, answer.body,
                answer.headers);
    }

    /** The identity service's answers, in the order they were given. */
    private SocialSignIn.Identity recordedIdentity(String webService, SocialSignIn.Network network, String user)
            throws IOException {
        RecordingFormat.Record record = nextAsked(RecordingFormat.Kind.IDENTITY_ANSWER);
        if (record == null) throw new IOException("the recording holds no further answer");
        RecordingFormat.IdentityAnswer answer = RecordingFormat.IdentityAnswer.read(new RecordingFormat.Reader(record.payload));
        if (answer.identity == null) throw new IOException(answer.failure);
        return answer.identity;
    }

    @Override
    String deviceFact(String name, String live) {
        return deviceFacts.getOrDefault(name, live);
    }

    @Override
    int signInChoice(int index) {
        RecordingFormat.Record record = nextAsked(RecordingFormat.Kind.SIGN_IN_CHOICE);
        if (record == null) {
            MFLog.warn("SessionReplayer: the recording holds no further sign-in answer; the dialog keeps button " + (index + 1));
            return index;
        }
        return new RecordingFormat.Reader(record.payload).integer();
    }

    /** The next record of a kind the Java side asks for itself, in recorded order. */
    private synchronized RecordingFormat.Record nextAsked(RecordingFormat.Kind kind) {
        int from = nextAsked.getOrDefault(kind, 0);
        for (int i = from; i < recording.records.size(); i++) {
            if (recording.records.get(i).kind == kind) {
                nextAsked.put(kind, i + 1);
                return recording.records.get(i);
            }
        }
        nextAsked.put(kind, recording.records.size());
        return null;
    }

    /** The core's request goes nowhere: its recorded answer comes on its recorded frame. */
    private boolean noteRequest(int requestId, String path, boolean toFile) {
        if (toFile) downloadPaths.put(requestId, path);
        return true;
    }

    @Override
    boolean takesPauseRequests() {
        return false;
    }

    @Override
    boolean takesWindowInput() {
        return false;
    }

    @Override
    void sessionEnds(long frames) {
        int left = 0;
        for (int i = next; i < recording.records.size(); i++) {
            RecordingFormat.Kind kind = recording.records.get(i).kind;
            if (kind.isPushed()) left++;
        }
        if (left > 0) {
            MFLog.warn("SessionReplayer: stopped at frame " + frames + " with " + left + " recorded inputs not played");
        } else {
            MFLog.info("SessionReplayer: replayed " + played + " inputs over " + frames + " frames");
        }
    }
}
