package com.moorfield.tamarack;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.UUID;
import java.util.concurrent.TimeUnit;

public final class DeviceInformationTest {
    private DeviceInformationTest() {}

    private static Path freshDataDirectory() throws IOException {
        Path directory = Check.temporaryDirectory("data");
        AppEnvironment.setDataDirectory(directory.toString());
        return directory;
    }

    /** The device id another process reads from the directory. */
    private static String deviceIdInNewProcess(Path dataDirectory) throws IOException, InterruptedException {
        String java = Paths.get(System.getProperty("java.home"), "bin", "java").toString();
        Process process = new ProcessBuilder(java, "-Dtamarack.dataDir=" + dataDirectory,
                "-cp", System.getProperty("java.class.path"), DeviceIdProbe.class.getName()).start();
        String output = new String(process.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        Check.isTrue(process.waitFor(60, TimeUnit.SECONDS) && process.exitValue() == 0, "probe process failed");
        return output.trim();
    }

    public static void testDeviceIdIsCreatedOnceAndKeptAcrossRestarts() throws Exception {
        Path data = freshDataDirectory();
        String id = JNIUtils.getDeviceID();
        UUID.fromString(id);
        Check.equal(id, JNIUtils.getDeviceID(), "same id on the next call");
        Check.equal(id, deviceIdInNewProcess(data), "same id after a restart");
        Check.equal("rw-------", PosixFilePermissions.toString(Files.getPosixFilePermissions(data.resolve("device-id"))),
                "the id file is private");
        Check.equal(16, JNIUtils.androidGetAndroidID().length(), "a 16-digit platform id derived from it");

        Files.write(data.resolve("device-id"), "garbage".getBytes(StandardCharsets.US_ASCII));
        String replaced = JNIUtils.getDeviceID();
        UUID.fromString(replaced);
        Check.equal(replaced, deviceIdInNewProcess(data), "a damaged id is replaced once, then kept");

        freshDataDirectory();
        Check.isTrue(!JNIUtils.getDeviceID().equals(replaced), "another data directory is another device");
    }

    public static void testHashesAreLowerCaseHex() throws IOException {
        Path data = freshDataDirectory();
        Check.equal("a9993e364706816aba3e25717850c26c9cd0d89d", JNIUtils.getSHA1HashString("abc"), "SHA-1");
        Check.equal("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
                JNIUtils.getSHA256HashString("abc"), "SHA-256");
        Check.equal("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
                JNIUtils.getSHA256HashString(""), "SHA-256 of nothing");
        Path file = data.resolve("abc.txt");
        Files.write(file, "abc".getBytes(StandardCharsets.US_ASCII));
        Check.equal("900150983cd24fb0d6963f7d28e17f72", JNIUtils.androidGetFileMd5(file.toString()), "file MD5");
        Check.equal("", JNIUtils.androidGetFileMd5(data.resolve("missing").toString()), "MD5 of a missing file");
    }

    public static void testStoreTypeIsTheDefaultUnlessDeclared() throws IOException {
        Check.equal("google", TamarackApplication.getAppMetaData("STORE_TYPE", "google"), "undeclared store type");
        Check.isTrue(!JNIUtils.getAppVersionNameString().isEmpty(), "a version name");
        Path overrides = Check.temporaryDirectory("meta").resolve("meta.properties");
        Files.write(overrides, "STORE_TYPE=amazon\n".getBytes(StandardCharsets.US_ASCII));
        System.setProperty("tamarack.metadata", overrides.toString());
        try {
            Check.equal("amazon", TamarackApplication.getAppMetaData("STORE_TYPE", "google"), "declared store type");
        } finally {
            System.clearProperty("tamarack.metadata");
        }
    }

    public static void testCrashRecordIsHandedOutOnceEvenAfterARestart() throws IOException {
        Path data = freshDataDirectory();
        MFLog.log(MFLog.WARN, "the line before the crash");
        tamarack.nativeCrashHandler();
        Check.isTrue(Files.exists(data.resolve("crash.txt")), "the record survives the process");
        String record = JNIUtils.androidGetCrashInformationAndClear();
        Check.isTrue(record.contains("the line before the crash"), "the record holds the last lines: " + record);
        Check.equal("", JNIUtils.androidGetCrashInformationAndClear(), "cleared after reading");
        Check.isTrue(!Files.exists(data.resolve("crash.txt")), "the stored record is cleared too");

        // A record left by an earlier run is found in the data directory.
        Files.write(data.resolve("crash.txt"), "earlier crash".getBytes(StandardCharsets.UTF_8));
        Check.equal("earlier crash", JNIUtils.androidGetCrashInformationAndClear(), "an earlier run's record");
    }

    public static void testCoreLinesAreWrittenAsGivenAndOwnLinesFollowTheLevel() throws IOException {
        Path data = freshDataDirectory();
        int level = MFLog.getLogLevel();
        try {
            MFLog.setLogLevel(3);
            // The core has filtered already; its unfiltered lines come at the info priority.
            MFLog.log(MFLog.INFO, "core info kept");
            MFLog.log(MFLog.VERBOSE, "core verbose kept");
            MFLog.info("own information dropped");
            MFLog.error("own error kept");
            MFLog.setLogLevel(4);
            MFLog.warn("own warning kept");
            MFLog.debug("own debug dropped");
        } finally {
            MFLog.setLogLevel(level);
        }
        Path file = Paths.get(MFLog.getCurrentLogFile());
        Check.isTrue(file.startsWith(data.resolve("logs")), "the log file is in the data directory: " + file);
        String text = Files.readString(file);
        for (String kept : new String[] {"I core info kept", "V core verbose kept", "E own error kept",
                                         "W own warning kept"}) {
            Check.isTrue(text.contains(kept), "kept: " + kept + " in " + text);
        }
        Check.isTrue(!text.contains("dropped"), "own lines above the level are dropped: " + text);
    }

    public static void testStringDefaultsAreKeptByTheJavaSide() throws IOException {
        Path data = freshDataDirectory();
        tamarack.androidSetStringDefault("pref.player_id", "12345");
        tamarack.androidSetStringDefault("pref.other", "a=b\nc");
        Check.equal("12345", tamarack.getStringDefault("pref.player_id", ""), "stored value");
        Check.equal("a=b\nc", tamarack.getStringDefault("pref.other", ""), "a value with separators");
        Check.equal("none", tamarack.getStringDefault("pref.unknown", "none"), "the default for an unknown key");
        Path file = data.resolve(JavaPreferences.FILE_NAME);
        Check.equal("rw-------", PosixFilePermissions.toString(Files.getPosixFilePermissions(file)), "private file");

        // A file that cannot be read is not overwritten (and so not lost).
        Files.write(file, new byte[] {'k', '=', '\\', 'u', 'z', 'z'});
        tamarack.androidSetStringDefault("pref.player_id", "999");
        Check.equal("k=\\uzz", Files.readString(file), "the unreadable file is kept");
    }
}
