package com.moorfield.tamarack;

import java.io.BufferedOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.zip.CRC32;

/**
 * Writes a session recording (RecordingFormat) as the session goes. The records go to a
 * temporary file beside the target, which takes the target's name only once the end record is
 * written, so a recording cut short never passes for a whole one.
 */
final class RecordingWriter implements AutoCloseable {
    private static final long MAX_FRAME = 0xffffffffL;

    private final Path target;
    private final Path temporary;
    private final OutputStream out;
    private final CRC32 checksum = new CRC32();
    private int records;
    private long lastFrame;
    private boolean finished;

    RecordingWriter(Path target) throws IOException {
        this.target = target.toAbsolutePath();
        Path directory = this.target.getParent();
        this.temporary = Files.createTempFile(directory, "." + this.target.getFileName(), ".part");
        this.out = new BufferedOutputStream(Files.newOutputStream(temporary));
        write(RecordingFormat.header());
    }

    Path target() {
        return target;
    }

    void append(long frame, RecordingFormat.Kind kind, byte[] payload) throws IOException {
        if (finished) throw new IOException("the recording is already finished");
        if (frame < lastFrame || frame > MAX_FRAME) throw new IOException("frame " + frame + " out of order");
        if (payload.length > RecordingFormat.MAX_PAYLOAD) {
            throw new IOException("a " + kind.wireName() + " record of " + payload.length + " bytes is too long");
        }
        write(RecordingFormat.recordHeader(frame, kind, payload.length));
        write(payload);
        records++;
        lastFrame = frame;
    }

    /** Writes the end record (frames run, count, checksum) and gives the file its name. */
    void finish(long frames) throws IOException {
        if (finished) return;
        byte[] end = RecordingFormat.endPayload(records, checksum);
        out.write(RecordingFormat.recordHeader(Math.max(frames, lastFrame), RecordingFormat.Kind.END, end.length));
        out.write(end);
        out.close();
        finished = true;
        Files.move(temporary, target, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
    }

    /** Without a finish, the partial file is removed. */
    @Override
    public void close() throws IOException {
        if (finished) return;
        finished = true;
        try {
            out.close();
        } finally {
            Files.deleteIfExists(temporary);
        }
    }

    private void write(byte[] bytes) throws IOException {
        out.write(bytes);
        checksum.update(bytes);
    }
}
