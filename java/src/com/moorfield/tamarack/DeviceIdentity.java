package com.moorfield.tamarack;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.util.UUID;

/**
 * The device id: a random UUID created on first use and kept in "device-id" in the data
 * directory, so it survives restarts. Read anew at each call; without a data directory it
 * lives as long as the process.
 */
final class DeviceIdentity {
    static final String FILE_NAME = "device-id";
    private static String inMemoryId;

    private DeviceIdentity() {}

    static synchronized String deviceId() {
        Path file = AppEnvironment.dataFile(FILE_NAME);
        if (file == null) {
            if (inMemoryId == null) inMemoryId = UUID.randomUUID().toString();
            return inMemoryId;
        }
        String stored = readStored(file);
        if (stored != null) return stored;
        String created = UUID.randomUUID().toString();
        try {
            AppEnvironment.writePrivateFileAtomically(file, (created + "\n").getBytes(StandardCharsets.US_ASCII));
        } catch (IOException e) {
            MFLog.error("Could not store the device id in " + file + ": " + e.getMessage());
        }
        return created;
    }

    /** A 16-digit hexadecimal id derived from the device id, standing in for the platform's own. */
    static String androidId() {
        return Digests.ofText("SHA-256", deviceId()).substring(0, 16);
    }

    private static String readStored(Path file) {
        try {
            String text = new String(Files.readAllBytes(file), StandardCharsets.US_ASCII).trim();
            UUID.fromString(text);
            return text;
        } catch (NoSuchFileException e) {
            return null;
        } catch (IllegalArgumentException e) {
            MFLog.warn("The stored device id in " + file + " is not valid; a new one is created");
            return null;
        } catch (IOException e) {
            MFLog.error("Could not read the device id in " + file + ": " + e.getMessage());
            return null;
        }
    }
}
