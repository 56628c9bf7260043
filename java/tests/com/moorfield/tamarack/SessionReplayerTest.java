package com.moorfield.tamarack;

import java.nio.file.Files;
import java.nio.file.Path;

public final class SessionReplayerTest {
    private SessionReplayerTest() {}

    public static void testEventsRecordedAsLinesReadBackAsTheSameEvents() {
        EventScript.Event[] events = {
            new EventScript.Event(7, EventScript.Kind.TOUCH_BEGAN, 3, 1000.5f, 0.1f),
            new EventScript.Event(7, EventScript.Kind.TEXT, 0, 0, 0, "good  game, all!"),
            new EventScript.Event(8, EventScript.Kind.BACK, 0, 0, 0),
            new EventScript.Event(9, EventScript.Kind.PAUSE, 0, 0, 0),
        };
        StringBuilder lines = new StringBuilder();
        for (EventScript.Event event : events) lines.append(event.frame).append(' ').append(SessionRecorder.lineOf(event)).append('\n');
        EventScript script = EventScript.parse(lines.toString(), "recorded");
        java.util.List<EventScript.Event> read = script.eventsFor(9);
        Check.equal(events.length, read.size(), "events read back");
        for (int i = 0; i < events.length; i++) {
            Check.equal(events[i].frame, read.get(i).frame, "frame of event " + i);
            Check.equal(events[i].kind, read.get(i).kind, "kind of event " + i);
            Check.equal(events[i].id, read.get(i).id, "id of event " + i);
            Check.equal(events[i].x, read.get(i).x, "x of event " + i);
            Check.equal(events[i].y, read.get(i).y, "y of event " + i);
            Check.equal(events[i].text, read.get(i).text, "text of event " + i);
        }
    }

    public static void testStoredFileNamesMayNotLeaveTheDataDirectory() {
        Object[][] cases = {
            {"UserDefaults.txt", true}, {"Avatars/Avatar12/library.json", true}, {"", false}, {"/etc/passwd", false},
            {"../outside", false}, {"Avatars/../../outside", false}, {"a//b", false}, {"./x", false},
            {"a\\..\\b", false}, {"a\u0000b", false},
        };
        for (Object[] c : cases) Check.equal(c[1], SessionReplayer.isSafeName((String) c[0]), "name \"" + c[0] + "\"");
    }

    public static void testAReplayTakesNoOptionThatTheRecordingFixes() {
        String[][] bad = {
            {"--replay", "a.rec", "--record", "b.rec"}, {"--replay", "a.rec", "--events", "e.txt"},
            {"--replay", "a.rec", "--web-service", "http://127.0.0.1:1"}, {"--replay", "a.rec", "--debug-key", "a=b"},
            {"--replay", "a.rec", "--size", "800x600"},
        };
        for (String[] args : bad) {
            try {
                HostOptions.parse(args);
                throw new AssertionError("accepted " + String.join(" ", args));
            } catch (IllegalArgumentException expected) {
                Check.isTrue(expected.getMessage().contains("--replay"), "names the conflict: " + expected.getMessage());
            }
        }
        HostOptions replay = HostOptions.parse(new String[] {"--replay", "a.rec", "--frames", "10", "--log-level", "7"});
        Check.equal(Path.of("a.rec"), replay.replay, "the recording to replay");
    }

    public static void testARecordingWithoutItsSessionRecordOrWithAnEscapingFileIsRefused() throws Exception {
        Path directory = Check.temporaryDirectory("replayer-start");
        Object[][] cases = {
            {new RecordingFormat.Record[] {new RecordingFormat.Record(1, RecordingFormat.Kind.SOCKET_STATE,
                new RecordingFormat.Writer().integer(3).toBytes())}, "the first record is not the session record"},
            {new RecordingFormat.Record[] {session(), new RecordingFormat.Record(0, RecordingFormat.Kind.DATA_FILE,
                new RecordingFormat.Writer().text("../stolen").bytes(new byte[1]).toBytes())},
                "record 2 (data_file) names a file outside the data directory: ../stolen"},
        };
        for (Object[] c : cases) {
            Path file = directory.resolve("start.rec");
            try (RecordingWriter writer = new RecordingWriter(file)) {
                for (RecordingFormat.Record record : (RecordingFormat.Record[]) c[0]) {
                    writer.append(record.frame, record.kind, record.payload);
                }
                writer.finish(2);
            }
            try {
                SessionReplayer.load(file);
                throw new AssertionError("accepted: " + c[1]);
            } catch (RecordingFormat.RecordingException e) {
                Check.isTrue(e.getMessage().contains((String) c[1]), "expected \"" + c[1] + "\" in: " + e.getMessage());
            }
            Files.delete(file);
        }
    }

    public static void testAReplayAnswersTheRecordedMachineFactsAndThoseNotRecordedLive() throws Exception {
        Path file = Check.temporaryDirectory("replayer-facts").resolve("facts.rec");
        try (RecordingWriter writer = new RecordingWriter(file)) {
            RecordingFormat.Record session = session();
            writer.append(0, session.kind, session.payload);
            writer.append(2, RecordingFormat.Kind.DEVICE_FACT,
                    new RecordingFormat.Writer().text("os_version").text("6.1.0-recorded").toBytes());
            writer.finish(3);
        }
        SessionReplayer replayer = SessionReplayer.load(file);
        Check.equal("6.1.0-recorded", replayer.deviceFact("os_version", "live"), "a recorded fact");
        Check.equal("en", replayer.deviceFact("language", "en"), "a fact not recorded is the machine's own");
        Check.equal(3L, replayer.frames(), "frames to replay");
        Check.equal(System.getProperty("os.version", ""), JNIUtils.getOSVersion(), "a live session answers the machine's");
    }

    // Without a core in this JVM the completion itself cannot be handed over; the file comes first.
    public static void testARecordedDownloadIsWrittenWhereTheReplaysRequestAskedForIt() throws Exception {
        Path directory = Check.temporaryDirectory("replayer-download");
        Path file = directory.resolve("download.rec");
        byte[] image = {(byte) 0x89, 'P', 'N', 'G', 0, 1, 2};
        try (RecordingWriter writer = new RecordingWriter(file)) {
            RecordingFormat.Record session = session();
            writer.append(0, session.kind, session.payload);
            writer.append(9, RecordingFormat.Kind.HTTP_COMPLETE,
                    new RecordingFormat.HttpAnswer(7, 0, 200, image.length, "", null, image).encode());
            writer.finish(10);
        }
        SessionReplayer replayer = SessionReplayer.load(file);
        replayer.install();
        try {
            Path target = directory.resolve("Avatars").resolve("avatar.png");
            Files.createDirectories(target.getParent());
            Check.equal(7, HttpManager.requestURL(7, "http://127.0.0.1:1/avatar.png", "", target.toString(), true, true,
                    false), "the request is taken");
            replayer.playDue(8);
            Check.isTrue(!Files.exists(target), "nothing is written before the recorded frame");
            replayer.playDue(9);
            Check.isTrue(java.util.Arrays.equals(image, Files.readAllBytes(target)), "the recorded bytes are in place");
            try (java.util.stream.Stream<Path> left = Files.list(target.getParent())) {
                Check.equal(1L, left.count(), "no temporary file is left");
            }
        } finally {
            replayer.uninstall();
        }
        Check.isTrue(SessionTap.current() == SessionTap.LIVE, "the live session is back");
    }

    private static RecordingFormat.Record session() {
        return new RecordingFormat.Record(0, RecordingFormat.Kind.SESSION,
                new RecordingFormat.Writer().integer(1136).integer(640).integer(0).toBytes());
    }
}
