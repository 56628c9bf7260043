package com.moorfield.tamarack;

/** The Java logger the native core writes its lines to. */
public final class MFLog {
    private static volatile int level = 6;

    private MFLog() {}

    public static void log(int priority, String line) {
        System.out.println(line);
    }

    public static void setLogLevel(int newLevel) {
        level = newLevel;
    }

    public static String getCurrentLogFile() {
        return "";
    }
}
