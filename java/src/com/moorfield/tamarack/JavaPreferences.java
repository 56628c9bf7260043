package com.moorfield.tamarack;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.file.Files;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.util.Properties;

/**
 * The Java side's own copy of the strings the core mirrors to it, kept in
 * "java-preferences.properties" in the data directory (written atomically, owner only).
 */
final class JavaPreferences {
    static final String FILE_NAME = "java-preferences.properties";
    private static final Properties inMemory = new Properties();

    private JavaPreferences() {}

    static synchronized void setString(String key, String value) {
        if (key == null) return;
        Path file = AppEnvironment.dataFile(FILE_NAME);
        if (file == null) {
            inMemory.setProperty(key, value == null ? "" : value);
            return;
        }
        Properties stored = load(file);
        if (stored == null) return;  // an unreadable file is kept as it is, not overwritten
        stored.setProperty(key, value == null ? "" : value);
        try {
            ByteArrayOutputStream out = new ByteArrayOutputStream();
            stored.store(out, "Strings mirrored by the native core");
            AppEnvironment.writePrivateFileAtomically(file, out.toByteArray());
        } catch (IOException e) {
            MFLog.error("Could not store the Java preferences in " + file + ": " + e.getMessage());
        }
    }

    static synchronized String getString(String key, String defaultValue) {
        Path file = AppEnvironment.dataFile(FILE_NAME);
        Properties source = file == null ? inMemory : load(file);
        return source == null ? defaultValue : source.getProperty(key, defaultValue);
    }

    /** The stored strings, empty when nothing is stored, null when the file cannot be read. */
    private static Properties load(Path file) {
        Properties properties = new Properties();
        try (InputStream in = Files.newInputStream(file)) {
            properties.load(in);
        } catch (NoSuchFileException e) {
            // Nothing stored yet.
        } catch (IOException | IllegalArgumentException e) {
            MFLog.error("Could not read the Java preferences in " + file + ": " + e.getMessage());
            return null;
        }
        return properties;
    }
}
