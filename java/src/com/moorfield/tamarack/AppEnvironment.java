package com.moorfield.tamarack;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.attribute.PosixFilePermissions;

/**
 * Where the desktop Java side keeps its files. The host sets the directories at start; without
 * a host the data directory comes from the property "tamarack.dataDir", and when that is unset
 * too nothing is written to disk (the device id and preferences live in memory only).
 */
public final class AppEnvironment {
    private static volatile Path dataDirectory = initialDataDirectory();
    private static volatile Path assetsDirectory;

    private AppEnvironment() {}

    private static Path initialDataDirectory() {
        String fromProperty = System.getProperty("tamarack.dataDir");
        return fromProperty == null || fromProperty.isEmpty() ? null : Paths.get(fromProperty).toAbsolutePath();
    }

    /** Sets the writable directory and creates it, readable by its owner only. */
    public static void setDataDirectory(String directory) throws IOException {
        Path path = Paths.get(directory).toAbsolutePath();
        createPrivateDirectories(path);
        dataDirectory = path;
        MFLog.dataDirectoryChanged();
    }

    /** The writable directory, or null when none was given. */
    public static Path dataDirectory() {
        return dataDirectory;
    }

    public static void setAssetsDirectory(String directory) {
        assetsDirectory = Paths.get(directory).toAbsolutePath();
    }

    public static Path assetsDirectory() {
        return assetsDirectory;
    }

    /** A file in the data directory, or null without one. */
    static Path dataFile(String name) {
        Path directory = dataDirectory;
        return directory == null ? null : directory.resolve(name);
    }

    /** The temporary directory: "tmp" in the data directory, else the JVM's own. */
    static Path temporaryDirectory() {
        Path directory = dataDirectory;
        if (directory != null) {
            Path tmp = directory.resolve("tmp");
            try {
                createPrivateDirectories(tmp);
                return tmp;
            } catch (IOException e) {
                MFLog.warn("Could not create temporary directory " + tmp + ": " + e.getMessage());
            }
        }
        return Paths.get(System.getProperty("java.io.tmpdir"));
    }

    /** Delay before a stand-in screen answers, in milliseconds ("tamarack.uiDelayMs", default 300). */
    static long uiDelayMillis() {
        return Long.getLong("tamarack.uiDelayMs", 300L);
    }

    static void createPrivateDirectories(Path path) throws IOException {
        if (Files.isDirectory(path)) return;
        Files.createDirectories(path);
        try {
            Files.setPosixFilePermissions(path, PosixFilePermissions.fromString("rwx------"));
        } catch (UnsupportedOperationException ignored) {
            // Not a POSIX file system: the platform's defaults apply.
        }
    }

    /** Writes a small file atomically (temporary file, then rename), readable by its owner only. */
    static void writePrivateFileAtomically(Path target, byte[] content) throws IOException {
        Path directory = target.toAbsolutePath().getParent();
        createPrivateDirectories(directory);
        Path temporary = Files.createTempFile(directory, "." + target.getFileName(), ".tmp",
                PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rw-------")));
        try {
            Files.write(temporary, content);
            Files.move(temporary, target, java.nio.file.StandardCopyOption.ATOMIC_MOVE,
                    java.nio.file.StandardCopyOption.REPLACE_EXISTING);
        } finally {
            Files.deleteIfExists(temporary);
        }
    }
}
