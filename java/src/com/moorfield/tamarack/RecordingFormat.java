package com.moorfield.tamarack;

import java.io.ByteArrayOutputStream;
import java.nio.ByteBuffer;
import java.nio.charset.StandardCharsets;
import java.util.Collections;
import java.util.List;
import java.util.zip.CRC32;

/**
 * The session recording file: a header (the 16 ASCII bytes "TAMARACK-SESSION", then the format
 * version as a 4-byte big-endian number), then records, each [frame, 4 bytes][kind, 1 byte]
 * [payload length, 4 bytes][payload], numbers big-endian. The last record is the end record:
 * its frame is the number of frames run, its payload the number of records before it and the
 * CRC-32 of every byte before it, so a truncated or altered file is told from a whole one.
 * Texts inside payloads are [length, 4 bytes][UTF-8 bytes].
 */
final class RecordingFormat {
    static final byte[] MAGIC = "TAMARACK-SESSION".getBytes(StandardCharsets.US_ASCII);
    static final int VERSION = 1;
    static final int HEADER_SIZE = MAGIC.length + 4;
    static final int RECORD_HEADER_SIZE = 4 + 1 + 4;
    // One payload holds at most a socket read or one HTTP answer with its downloaded file.
    static final int MAX_PAYLOAD = 64 * 1024 * 1024;
    static final long MAX_FILE = 1L << 30;

    /** What a record stands for; the number is its kind byte in the file. */
    enum Kind {
        SESSION(1), DATA_FILE(2), SOCKET_BYTES(3), SOCKET_STATE(4), SOCKET_ERROR(5), SOCKET_RECONNECTED(6),
        HTTP_COMPLETE(7), ALERT_ANSWER(8), HOST_EVENT(9), WINDOW_TOUCH(10), WINDOW_KEY(11), END(12),
        IDENTITY_ANSWER(13), SIGN_IN_CHOICE(14), DEVICE_FACT(15);

        final int code;

        Kind(int code) {
            this.code = code;
        }

        static Kind of(int code) {
            for (Kind kind : values()) {
                if (kind.code == code) return kind;
            }
            return null;
        }

        /** Handed to the core at its frame in a replay; the others are start data, host events or answers asked for. */
        boolean isPushed() {
            switch (this) {
                case SESSION: case DATA_FILE: case HOST_EVENT: case IDENTITY_ANSWER: case SIGN_IN_CHOICE:
                case DEVICE_FACT: case END:
                    return false;
                default:
                    return true;
            }
        }

        String wireName() {
            return name().toLowerCase(java.util.Locale.ROOT);
        }
    }

    /** One record: the frame at whose start it reached the core, its kind and payload. */
    static final class Record {
        final long frame;
        final Kind kind;
        final byte[] payload;

        Record(long frame, Kind kind, byte[] payload) {
            this.frame = frame;
            this.kind = kind;
            this.payload = payload;
        }
    }

    /** A recording that cannot be played, with what is wrong and where. */
    static final class RecordingException extends Exception {
        private static final long serialVersionUID = 1L;

        RecordingException(String message) {
            super(message);
        }
    }

    /** A whole, checked recording. */
    static final class Recording {
        final List<Record> records;
        final long frames;

        Recording(List<Record> records, long frames) {
            this.records = Collections.unmodifiableList(records);
            this.frames = frames;
        }
    }

    private RecordingFormat() {}

    static byte[] header() {
        return ByteBuffer.allocate(HEADER_SIZE).put(MAGIC).putInt(VERSION).array();
    }

    static byte[] recordHeader(long frame, Kind kind, int payloadLength) {
        return ByteBuffer.allocate(RECORD_HEADER_SIZE).putInt((int) frame).put((byte) kind.code)
                .putInt(payloadLength).array();
    }

    static byte[] endPayload(int recordCount, CRC32 checksum) {
        return ByteBuffer.allocate(8).putInt(recordCount).putInt((int) checksum.getValue()).array();
    }

    /** An HTTP completion as the core is told of it, with the bytes of a download to a file. */
    static final class HttpAnswer {
        final int requestId;
        final int error;
        final int status;
        final int length;
        final String body;
        final String[] headers;  // null: none
        final byte[] file;       // null: no file was written

        HttpAnswer(int requestId, int error, int status, int length, String body, String[] headers, byte[] file) {
            this.requestId = requestId;
            this.error = error;
            this.status = status;
            this.length = length;
            this.body = body;
            this.headers = headers;
            this.file = file;
        }

        byte[] encode() {
            Writer writer = new Writer().integer(requestId).integer(error).integer(status).integer(length)
                    .text(body == null ? "" : body);
            writer.integer(headers == null ? -1 : headers.length);
            if (headers != null) {
                for (String header : headers) writer.text(header == null ? "" : header);
            }
            writer.integer(file == null ? -1 : file.length);
            if (file != null) writer.raw(file);
            return writer.toBytes();
        }

        static HttpAnswer read(Reader reader) {
            int requestId = reader.integer();
            int error = reader.integer();
            int status = reader.integer();
            int length = reader.integer();
            String body = reader.text();
            int headerCount = reader.integer();
            String[] headers = null;
            if (headerCount >= 0) {
                headers = new String[reader.bounded(headerCount, 4)];
                for (int i = 0; i < headers.length; i++) headers[i] = reader.text();
            } else if (headerCount != -1) {
                throw new IllegalArgumentException("negative header count " + headerCount);
            }
            int fileLength = reader.integer();
            byte[] file = null;
            if (fileLength >= 0) {
                file = reader.raw(reader.bounded(fileLength, 1));
            } else if (fileLength != -1) {
                throw new IllegalArgumentException("negative file length " + fileLength);
            }
            return new HttpAnswer(requestId, error, status, length, body, headers, file);
        }
    }

    /** What the identity service answered a social sign-in: an identity, or the failure's text. */
    static final class IdentityAnswer {
        final SocialSignIn.Identity identity;  // null: failed
        final String failure;

        IdentityAnswer(SocialSignIn.Identity identity, String failure) {
            this.identity = identity;
            this.failure = failure;
        }

        byte[] encode() {
            Writer writer = new Writer().integer(identity == null ? 0 : 1);
            if (identity == null) return writer.text(failure == null ? "" : failure).toBytes();
            return writer.text(identity.userId).text(identity.displayName).text(identity.avatarUrl).text(identity.token)
                    .toBytes();
        }

        static IdentityAnswer read(Reader reader) {
            int signedIn = reader.integer();
            if (signedIn == 0) return new IdentityAnswer(null, reader.text());
            if (signedIn != 1) throw new IllegalArgumentException("the sign-in flag is " + signedIn);
            return new IdentityAnswer(new SocialSignIn.Identity(reader.text(), reader.text(), reader.text(), reader.text()),
                    null);
        }
    }

    /** Builds a payload. */
    static final class Writer {
        private final ByteArrayOutputStream out = new ByteArrayOutputStream();

        Writer integer(int value) {
            out.writeBytes(ByteBuffer.allocate(4).putInt(value).array());
            return this;
        }

        Writer real(float value) {
            return integer(Float.floatToRawIntBits(value));
        }

        Writer text(String value) {
            return bytes(value.getBytes(StandardCharsets.UTF_8));
        }

        Writer bytes(byte[] value) {
            integer(value.length);
            return raw(value);
        }

        Writer raw(byte[] value) {
            out.writeBytes(value);
            return this;
        }

        byte[] toBytes() {
            return out.toByteArray();
        }
    }

    /** Reads a payload; every read checks that the bytes are there. */
    static final class Reader {
        private final ByteBuffer in;

        Reader(byte[] payload) {
            in = ByteBuffer.wrap(payload);
        }

        int integer() {
            if (in.remaining() < 4) throw new IllegalArgumentException("it ends inside a number");
            return in.getInt();
        }

        float real() {
            return Float.intBitsToFloat(integer());
        }

        /** A count of items each at least `minimumSize` bytes long, checked against what is left. */
        int count() {
            return bounded(integer(), 4);
        }

        int bounded(int count, int minimumSize) {
            if (count < 0 || (long) count * minimumSize > in.remaining()) {
                throw new IllegalArgumentException("a count of " + count + " does not fit in the "
                        + in.remaining() + " bytes left");
            }
            return count;
        }

        byte[] bytes() {
            int length = integer();
            if (length < 0 || length > in.remaining()) {
                throw new IllegalArgumentException("a length of " + length + " does not fit in the "
                        + in.remaining() + " bytes left");
            }
            return raw(length);
        }

        byte[] raw(int length) {
            byte[] value = new byte[length];
            in.get(value);
            return value;
        }

        String text() {
            byte[] bytes = bytes();
            try {
                return StandardCharsets.UTF_8.newDecoder().decode(ByteBuffer.wrap(bytes)).toString();
            } catch (java.nio.charset.CharacterCodingException e) {
                throw new IllegalArgumentException("a text is not UTF-8");
            }
        }

        byte[] rest() {
            return raw(in.remaining());
        }

        void finish() {
            if (in.hasRemaining()) throw new IllegalArgumentException(in.remaining() + " bytes too many");
        }
    }
}
