package com.moorfield.tamarack;

import java.io.ByteArrayOutputStream;
import java.nio.ByteBuffer;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;
import java.util.function.UnaryOperator;
import java.util.zip.CRC32;

public final class RecordingFormatTest {
    private RecordingFormatTest() {}

    private static final RecordingFormat.HttpAnswer DOWNLOAD = new RecordingFormat.HttpAnswer(7, 0, 200, 5, "",
            new String[] {"content-type", "image/png", "x-note", "caf\u00e9 \ud83c\udca1"}, new byte[] {1, 2, 0, 3, 4});
    private static final RecordingFormat.HttpAnswer FAILURE = new RecordingFormat.HttpAnswer(8, -3, 0, 0, "", null, null);

    /** A small recording of every kind, written by the writer. */
    private static byte[] sampleRecording(Path directory) throws Exception {
        Path file = directory.resolve("sample.rec");
        try (RecordingWriter writer = new RecordingWriter(file)) {
            writer.append(0, RecordingFormat.Kind.SESSION, new RecordingFormat.Writer().integer(1136).integer(640)
                    .integer(1).text("signin").text("facebook").toBytes());
            writer.append(0, RecordingFormat.Kind.DATA_FILE,
                    new RecordingFormat.Writer().text("UserDefaults.txt").bytes("pref.a=1\n".getBytes(StandardCharsets.UTF_8)).toBytes());
            writer.append(3, RecordingFormat.Kind.SOCKET_STATE, new RecordingFormat.Writer().integer(3).toBytes());
            writer.append(3, RecordingFormat.Kind.SOCKET_BYTES, new byte[] {0, 0, 0, 4, 'p', 'i', 'n', 'g'});
            writer.append(9, RecordingFormat.Kind.HTTP_COMPLETE, DOWNLOAD.encode());
            writer.append(9, RecordingFormat.Kind.HTTP_COMPLETE, FAILURE.encode());
            writer.append(10, RecordingFormat.Kind.ALERT_ANSWER, new RecordingFormat.Writer().integer(4).integer(1).toBytes());
            writer.append(11, RecordingFormat.Kind.HOST_EVENT, new RecordingFormat.Writer().text("text good game").toBytes());
            writer.append(12, RecordingFormat.Kind.WINDOW_TOUCH,
                    new RecordingFormat.Writer().text("began").real(10.5f).real(20.25f).toBytes());
            writer.append(12, RecordingFormat.Kind.SOCKET_RECONNECTED, new byte[0]);
            writer.finish(120);
        }
        return Files.readAllBytes(file);
    }

    public static void testAWrittenRecordingReadsBackRecordForRecord() throws Exception {
        Path directory = Check.temporaryDirectory("recording-format");
        byte[] file = sampleRecording(directory);
        try (java.util.stream.Stream<Path> left = Files.list(directory)) {
            Check.equal(List.of(directory.resolve("sample.rec")), left.collect(java.util.stream.Collectors.toList()),
                    "only the finished file is left");
        }
        RecordingFormat.Recording recording = RecordingReader.read(file, "sample.rec");
        Check.equal(120L, recording.frames, "frames run");
        Check.equal(10, recording.records.size(), "records");
        long[] frames = recording.records.stream().mapToLong(record -> record.frame).toArray();
        Check.isTrue(Arrays.equals(new long[] {0, 0, 3, 3, 9, 9, 10, 11, 12, 12}, frames), "frames " + Arrays.toString(frames));
        Check.isTrue(Arrays.equals(new byte[] {0, 0, 0, 4, 'p', 'i', 'n', 'g'}, recording.records.get(3).payload),
                "socket bytes kept byte for byte");

        RecordingFormat.HttpAnswer download = RecordingFormat.HttpAnswer.read(new RecordingFormat.Reader(recording.records.get(4).payload));
        Check.equal(7, download.requestId, "request id");
        Check.equal(200, download.status, "status");
        Check.isTrue(Arrays.equals(DOWNLOAD.headers, download.headers), "headers, with text outside ASCII");
        Check.isTrue(Arrays.equals(DOWNLOAD.file, download.file), "the downloaded file's bytes");
        RecordingFormat.HttpAnswer failure = RecordingFormat.HttpAnswer.read(new RecordingFormat.Reader(recording.records.get(5).payload));
        Check.equal(-3, failure.error, "error code");
        Check.isTrue(failure.headers == null && failure.file == null, "no headers and no file stay absent");

        RecordingFormat.Reader touch = new RecordingFormat.Reader(recording.records.get(8).payload);
        Check.equal("began", touch.text(), "touch phase");
        Check.equal(10.5f, touch.real(), "touch x");
        Check.equal(20.25f, touch.real(), "touch y");
    }

    public static void testAFileCutAtAnyByteIsRefusedAsTruncated() throws Exception {
        byte[] file = sampleRecording(Check.temporaryDirectory("recording-cut"));
        for (int length = 0; length < file.length; length++) {
            String message = refusal(Arrays.copyOf(file, length));
            String expected = length < RecordingFormat.MAGIC.length ? "not a session recording" : "truncated";
            Check.isTrue(message.startsWith("cut.rec: ") && message.contains(expected),
                    "cut to " + length + " bytes: " + message);
        }
    }

    public static void testEachDamageIsNamedWithWhereItIs() throws Exception {
        byte[] file = sampleRecording(Check.temporaryDirectory("recording-damage"));
        int third = RecordingFormat.HEADER_SIZE + recordSizes(file, 2);  // the socket state record at frame 3
        int fifth = RecordingFormat.HEADER_SIZE + recordSizes(file, 4);  // the first HTTP answer, at frame 9
        Object[][] cases = {
            {mutate(file, bytes -> put(bytes, 19, 2)), "recorded in format version 2; this host reads version 1"},
            {mutate(file, bytes -> put(bytes, 0, 'X')), "not a session recording"},
            {mutate(file, bytes -> put(bytes, third + 4, 99)), "record 3 at byte " + third + " has the unknown kind 99"},
            {mutate(file, bytes -> put(bytes, fifth + 3, 1)),
                "record 5 at byte " + fifth + " (http_complete) is stamped frame 1, before frame 3 of the record before it"},
            {mutate(file, bytes -> put(bytes, third + 5, 0x7f)), "claims a payload of"},
            {mutate(file, bytes -> put(bytes, third + 9 + 3, 9)), "altered: the checksum of the records does not match"},
            {append(file, new byte[] {0}), "1 bytes follow the end record"},
            {rebuilt(List.of(new RecordingFormat.Record(1, RecordingFormat.Kind.SOCKET_STATE, new byte[] {0, 0, 4})), 0),
                "record 1 at byte 20 (socket_state) is damaged: it ends inside a number"},
            {rebuilt(List.of(new RecordingFormat.Record(1, RecordingFormat.Kind.HOST_EVENT,
                    new byte[] {0, 0, 0, 2, (byte) 0xc3, (byte) 0x28})), 0), "(host_event) is damaged: a text is not UTF-8"},
            {rebuilt(List.of(new RecordingFormat.Record(1, RecordingFormat.Kind.SOCKET_STATE, new byte[] {0, 0, 0, 4})), 2),
                "the end record 2 at byte 33 counts 2 records, but 1 precede it"},
        };
        for (Object[] c : cases) {
            String message = refusal((byte[]) c[0]);
            Check.isTrue(message.contains((String) c[1]), "expected \"" + c[1] + "\" in: " + message);
        }
    }

    public static void testAnUnfinishedRecordingLeavesNoFileBehind() throws Exception {
        Path directory = Check.temporaryDirectory("recording-unfinished");
        Path file = directory.resolve("cut-short.rec");
        try (RecordingWriter writer = new RecordingWriter(file)) {
            writer.append(0, RecordingFormat.Kind.SOCKET_STATE, new RecordingFormat.Writer().integer(3).toBytes());
            try {
                writer.append(0, RecordingFormat.Kind.SOCKET_BYTES, new byte[RecordingFormat.MAX_PAYLOAD + 1]);
                throw new AssertionError("an oversized payload was written");
            } catch (java.io.IOException expected) {
                // Refused before anything of it is written.
            }
        }
        try (java.util.stream.Stream<Path> left = Files.list(directory)) {
            Check.equal(0L, left.count(), "nothing is left of a recording that was not finished");
        }
    }

    private static String refusal(byte[] file) {
        try {
            RecordingReader.read(file, "cut.rec");
        } catch (RecordingFormat.RecordingException e) {
            return e.getMessage();
        }
        throw new AssertionError("accepted a damaged recording of " + file.length + " bytes");
    }

    /** The bytes of the first `count` records after the header. */
    private static int recordSizes(byte[] file, int count) {
        int at = RecordingFormat.HEADER_SIZE;
        for (int i = 0; i < count; i++) at += RecordingFormat.RECORD_HEADER_SIZE + ByteBuffer.wrap(file, at + 5, 4).getInt();
        return at - RecordingFormat.HEADER_SIZE;
    }

    private static byte[] mutate(byte[] file, UnaryOperator<byte[]> change) {
        return change.apply(file.clone());
    }

    private static byte[] put(byte[] bytes, int at, int value) {
        bytes[at] = (byte) value;
        return bytes;
    }

    private static byte[] append(byte[] file, byte[] tail) {
        byte[] longer = Arrays.copyOf(file, file.length + tail.length);
        System.arraycopy(tail, 0, longer, file.length, tail.length);
        return longer;
    }

    /** A file of these records with a correct checksum and the given count in its end record. */
    private static byte[] rebuilt(List<RecordingFormat.Record> records, int endCount) {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        out.writeBytes(RecordingFormat.header());
        for (RecordingFormat.Record record : records) {
            out.writeBytes(RecordingFormat.recordHeader(record.frame, record.kind, record.payload.length));
            out.writeBytes(record.payload);
        }
        CRC32 checksum = new CRC32();
        checksum.update(out.toByteArray());
        byte[] end = RecordingFormat.endPayload(endCount == 0 ? records.size() : endCount, checksum);
        out.writeBytes(RecordingFormat.recordHeader(5, RecordingFormat.Kind.END, end.length));
        out.writeBytes(end);
        return out.toByteArray();
    }
}
