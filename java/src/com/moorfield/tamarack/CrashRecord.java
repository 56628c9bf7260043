package com.moorfield.tamarack;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.time.OffsetDateTime;

/**
 * The record of the last crash: written by the crash handler (in memory and to "crash.txt" in
 * the data directory, since the process is about to die) and handed out once.
 */
final class CrashRecord {
    static final String FILE_NAME = "crash.txt";
    private static String inMemory = "";

    private CrashRecord() {}

    static synchronized void record() {
        StringBuilder text = new StringBuilder();
        text.append("crash at ").append(OffsetDateTime.now()).append(" on thread ")
                .append(Thread.currentThread().getName()).append('\n');
        String logFile = MFLog.getCurrentLogFile();
        if (!logFile.isEmpty()) text.append("log file: ").append(logFile).append('\n');
        text.append("last log lines:\n");
        for (String line : MFLog.recentLines()) text.append(line).append('\n');
        inMemory = text.toString();
        Path file = AppEnvironment.dataFile(FILE_NAME);
        if (file == null) return;
        try {
            AppEnvironment.writePrivateFileAtomically(file, inMemory.getBytes(StandardCharsets.UTF_8));
        } catch (IOException e) {
            System.err.println("Could not write the crash record " + file + ": " + e.getMessage());
        }
    }

    static synchronized String takeAndClear() {
        String text = inMemory;
        inMemory = "";
        Path file = AppEnvironment.dataFile(FILE_NAME);
        if (file == null) return text;
        try {
            if (text.isEmpty()) text = new String(Files.readAllBytes(file), StandardCharsets.UTF_8);
            Files.deleteIfExists(file);
        } catch (NoSuchFileException e) {
            // No crash recorded.
        } catch (IOException e) {
            MFLog.error("Could not read the crash record " + file + ": " + e.getMessage());
        }
        return text;
    }
}
