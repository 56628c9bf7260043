package com.moorfield.tamarack;

/** Prints the device id of the data directory given by "tamarack.dataDir", as a fresh process sees it. */
public final class DeviceIdProbe {
    private DeviceIdProbe() {}

    public static void main(String[] args) {
        System.out.print(JNIUtils.getDeviceID());
    }
}
