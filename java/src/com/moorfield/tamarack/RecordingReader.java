package com.moorfield.tamarack;

import com.moorfield.tamarack.RecordingFormat.HttpAnswer;
import com.moorfield.tamarack.RecordingFormat.IdentityAnswer;
import com.moorfield.tamarack.RecordingFormat.Kind;
import com.moorfield.tamarack.RecordingFormat.Reader;
import com.moorfield.tamarack.RecordingFormat.Record;
import com.moorfield.tamarack.RecordingFormat.Recording;
import com.moorfield.tamarack.RecordingFormat.RecordingException;
import java.nio.ByteBuffer;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import java.util.zip.CRC32;

/** Reads a session recording (RecordingFormat) and checks all of it before anything is played. */
final class RecordingReader {
    private RecordingReader() {}

    /**
     * Checks the whole file before anything of it is played: header and version, every record's
     * bounds, kind, frame order and payload, and the end record's count and checksum.
     */
    static Recording read(byte[] file, String source) throws RecordingException {
        checkHeader(file, source);
        List<Record> records = new ArrayList<>();
        CRC32 checksum = new CRC32();
        checksum.update(file, 0, RecordingFormat.HEADER_SIZE);
        int at = RecordingFormat.HEADER_SIZE;
        long lastFrame = 0;
        while (true) {
            int number = records.size() + 1;
            if (at == file.length) {
                throw new RecordingException(source + ": truncated: no end record after record " + records.size()
                        + " (byte " + at + ")");
            }
            if (file.length - at < RecordingFormat.RECORD_HEADER_SIZE) {
                throw new RecordingException(source + ": truncated inside the header of record " + number
                        + " at byte " + at);
            }
            ByteBuffer head = ByteBuffer.wrap(file, at, RecordingFormat.RECORD_HEADER_SIZE);
            long frame = head.getInt() & 0xffffffffL;
            int code = head.get() & 0xff;
            long length = head.getInt() & 0xffffffffL;
            Kind kind = Kind.of(code);
            String where = "record " + number + " at byte " + at;
            if (kind == null) throw new RecordingException(source + ": " + where + " has the unknown kind " + code);
            if (length > RecordingFormat.MAX_PAYLOAD) {
                throw new RecordingException(source + ": " + where + " (" + kind.wireName() + ") claims a payload of "
                        + length + " bytes, more than " + RecordingFormat.MAX_PAYLOAD);
            }
            if (file.length - at - RecordingFormat.RECORD_HEADER_SIZE < length) {
                throw new RecordingException(source + ": truncated inside " + where + " (" + kind.wireName()
                        + "): its payload of " + length + " bytes runs past the end of the file");
            }
            if (frame < lastFrame) {
                throw new RecordingException(source + ": " + where + " (" + kind.wireName() + ") is stamped frame "
                        + frame + ", before frame " + lastFrame + " of the record before it");
            }
            byte[] payload = new byte[(int) length];
            System.arraycopy(file, at + RecordingFormat.RECORD_HEADER_SIZE, payload, 0, payload.length);
            if (kind == Kind.END) {
                checkEnd(payload, records.size(), checksum, source, where);
                int after = at + RecordingFormat.RECORD_HEADER_SIZE + payload.length;
                if (after != file.length) {
                    throw new RecordingException(source + ": " + (file.length - after)
                            + " bytes follow the end record at byte " + after);
                }
                return new Recording(records, frame);
            }
            try {
                checkPayload(kind, payload);
            } catch (IllegalArgumentException e) {
                throw new RecordingException(source + ": " + where + " (" + kind.wireName() + ") is damaged: "
                        + e.getMessage());
            }
            checksum.update(file, at, RecordingFormat.RECORD_HEADER_SIZE + payload.length);
            records.add(new Record(frame, kind, payload));
            lastFrame = frame;
            at += RecordingFormat.RECORD_HEADER_SIZE + payload.length;
        }
    }

    private static void checkHeader(byte[] file, String source) throws RecordingException {
        byte[] magic = RecordingFormat.MAGIC;
        if (file.length < magic.length || !java.util.Arrays.equals(magic, 0, magic.length, file, 0, magic.length)) {
            throw new RecordingException(source + ": not a session recording (it does not start with \""
                    + new String(RecordingFormat.MAGIC, StandardCharsets.US_ASCII) + "\")");
        }
        if (file.length < RecordingFormat.HEADER_SIZE) throw new RecordingException(source + ": truncated inside the header");
        int version = ByteBuffer.wrap(file, RecordingFormat.MAGIC.length, 4).getInt();
        if (version != RecordingFormat.VERSION) {
            throw new RecordingException(source + ": recorded in format version " + Integer.toUnsignedString(version)
                    + "; this host reads version " + RecordingFormat.VERSION);
        }
    }

    private static void checkEnd(byte[] payload, int recordCount, CRC32 checksum, String source, String where)
            throws RecordingException {
        if (payload.length != 8) {
            throw new RecordingException(source + ": the end " + where + " is damaged: " + payload.length
                    + " bytes instead of 8");
        }
        ByteBuffer end = ByteBuffer.wrap(payload);
        int count = end.getInt();
        int crc = end.getInt();
        if (count != recordCount) {
            throw new RecordingException(source + ": the end " + where + " counts " + Integer.toUnsignedString(count)
                    + " records, but " + recordCount + " precede it");
        }
        if (crc != (int) checksum.getValue()) {
            throw new RecordingException(source + ": altered: the checksum of the records does not match the end "
                    + where);
        }
    }


    /** Decodes the payload as its kind's reader does; throws IllegalArgumentException when it is malformed. */
    private static void checkPayload(Kind kind, byte[] payload) {
        Reader reader = new Reader(payload);
        switch (kind) {
            case SESSION:
                reader.integer();
                reader.integer();
                for (int count = reader.count(); count > 0; count--) {
                    reader.text();
                    reader.text();
                }
                break;
            case DATA_FILE:
                reader.text();
                reader.bytes();
                break;
            case SOCKET_BYTES:
                reader.rest();
                break;
            case SOCKET_STATE:
            case SOCKET_ERROR:
                reader.integer();
                break;
            case SOCKET_RECONNECTED:
                break;
            case HTTP_COMPLETE:
                HttpAnswer.read(reader);
                break;
            case ALERT_ANSWER:
                reader.integer();
                reader.integer();
                break;
            case HOST_EVENT:
                reader.text();
                break;
            case WINDOW_TOUCH:
                reader.text();
                reader.real();
                reader.real();
                break;
            case WINDOW_KEY:
                reader.text();
                reader.text();
                break;
            case IDENTITY_ANSWER:
                IdentityAnswer.read(reader);
                break;
            case SIGN_IN_CHOICE:
                reader.integer();
                break;
            case DEVICE_FACT:
                reader.text();
                reader.text();
                break;
            default:
                throw new IllegalArgumentException("unexpected kind");
        }
        reader.finish();
    }
}
