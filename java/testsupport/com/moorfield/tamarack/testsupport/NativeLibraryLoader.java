package com.moorfield.tamarack.testsupport;

/**
 * Loads the core for a JVM that native test code embeds. A library loaded from native code has
 * no Java caller and belongs to no class loader of the application, so the application's
 * classes would not find its entry points; loaded from here, it belongs to the class path's
 * loader, as it does when the app loads it.
 */
public final class NativeLibraryLoader {
    private NativeLibraryLoader() {}

    public static void load(String path) {
        System.load(path);
    }
}
