package com.moorfield.tamarack;

import java.io.BufferedWriter;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.time.LocalDateTime;
import java.time.format.DateTimeFormatter;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/**
 * The Java logger the native core writes its lines to. Each line goes to standard output and,
 * once a data directory is known, to this run's log file in "logs" under it. The core filters
 * its own lines before it hands them over (and some, like its unfiltered ones, on purpose
 * not at all), so they are written as given; only the Java side's own lines follow the
 * threshold here.
 */
public final class MFLog {
    // Android priorities the native core hands over.
    static final int VERBOSE = 2;
    static final int DEBUG = 3;
    static final int INFO = 4;
    static final int WARN = 5;
    static final int ERROR = 6;

    private static final int KEPT_LOG_FILES = 10;
    private static final int RECENT_LINES = 50;
    private static final DateTimeFormatter FILE_STAMP = DateTimeFormatter.ofPattern("yyyyMMdd-HHmmss");
    private static final DateTimeFormatter LINE_STAMP = DateTimeFormatter.ofPattern("yyyy-MM-dd HH:mm:ss.SSS");

    private static volatile int level = 6;
    private static final Object lock = new Object();
    private static BufferedWriter writer;
    private static Path currentFile;
    private static boolean fileFailed;
    private static final ArrayDeque<String> recent = new ArrayDeque<>();

    private MFLog() {}

    /** A finished line of the native core: written as it is. */
    public static void log(int priority, String line) {
        String text = line == null ? "" : line;
        synchronized (lock) {
            System.out.println(text);
            System.out.flush();
            remember(text);
            writeToFile(priority, text);
        }
    }

    public static void setLogLevel(int newLevel) {
        level = newLevel;
    }

    public static int getLogLevel() {
        return level;
    }

    /** The file this run writes, or "" when there is no data directory. */
    public static String getCurrentLogFile() {
        synchronized (lock) {
            openFileIfNeeded();
            return currentFile == null ? "" : currentFile.toString();
        }
    }

    static void debug(String line) {
        logOwn(DEBUG, line);
    }

    static void info(String line) {
        logOwn(INFO, line);
    }

    static void warn(String line) {
        logOwn(WARN, line);
    }

    static void error(String line) {
        logOwn(ERROR, line);
    }

    /** A line of the Java side itself, dropped when its level is above the threshold. */
    private static void logOwn(int priority, String line) {
        if (levelOfPriority(priority) > level) return;
        log(priority, line);
    }

    /** The last lines written, oldest first (for crash records). */
    static List<String> recentLines() {
        synchronized (lock) {
            return new ArrayList<>(recent);
        }
    }

    /** A new data directory gets its own log file from the next line on. */
    static void dataDirectoryChanged() {
        synchronized (lock) {
            closeFile();
            fileFailed = false;
        }
    }

    // The Java side's own lines use the native core's mapping backwards: level 3 is error, 4 to warn, 6 to info, 7 to debug and everything
    // else (5, 8, ...) to verbose; verbose counts as 5 so a threshold of 5 or more lets it pass.
    static int levelOfPriority(int priority) {
        switch (priority) {
            case ERROR: return 3;
            case WARN: return 4;
            case INFO: return 6;
            case DEBUG: return 7;
            default: return priority > ERROR ? 3 : 5;
        }
    }

    private static char letterOf(int priority) {
        switch (priority) {
            case VERBOSE: return 'V';
            case DEBUG: return 'D';
            case INFO: return 'I';
            case WARN: return 'W';
            case ERROR: return 'E';
            default: return priority > ERROR ? 'F' : 'V';
        }
    }

    private static void remember(String text) {
        if (recent.size() == RECENT_LINES) recent.removeFirst();
        recent.addLast(text);
    }

    private static void writeToFile(int priority, String text) {
        openFileIfNeeded();
        if (writer == null) return;
        try {
            writer.write(LocalDateTime.now().format(LINE_STAMP));
            writer.write(' ');
            writer.write(letterOf(priority));
            writer.write(' ');
            writer.write(text);
            writer.newLine();
            // Flushed per line: a crash must not lose the lines that led to it.
            writer.flush();
        } catch (IOException e) {
            System.err.println("Log file " + currentFile + " failed: " + e.getMessage());
            closeFile();
            fileFailed = true;
        }
    }

    private static void openFileIfNeeded() {
        if (writer != null || fileFailed) return;
        Path directory = AppEnvironment.dataFile("logs");
        if (directory == null) return;
        try {
            AppEnvironment.createPrivateDirectories(directory);
            String stamp = LocalDateTime.now().format(FILE_STAMP);
            Path file = directory.resolve("tamarack-" + stamp + "-" + ProcessHandle.current().pid() + ".log");
            writer = Files.newBufferedWriter(file, StandardCharsets.UTF_8, StandardOpenOption.CREATE,
                    StandardOpenOption.APPEND);
            currentFile = file;
            removeOldFiles(directory, file);
        } catch (IOException e) {
            System.err.println("Could not open a log file in " + directory + ": " + e.getMessage());
            fileFailed = true;
        }
    }

    private static void removeOldFiles(Path directory, Path current) throws IOException {
        List<Path> files = new ArrayList<>();
        try (DirectoryStream<Path> stream = Files.newDirectoryStream(directory, "tamarack-*.log")) {
            for (Path file : stream) files.add(file);
        }
        // Names start with the time stamp, so name order is age order.
        Collections.sort(files);
        for (int i = 0; i < files.size() - KEPT_LOG_FILES; i++) {
            if (!files.get(i).equals(current)) Files.deleteIfExists(files.get(i));
        }
    }

    private static void closeFile() {
        if (writer != null) {
            try {
                writer.close();
            } catch (IOException ignored) {
                // The file is given up either way.
            }
        }
        writer = null;
        currentFile = null;
    }
}
