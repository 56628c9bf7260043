package com.moorfield.tamarack;

import java.io.IOException;
import java.io.InputStream;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.Properties;

/**
 * The application class: its meta-data come from "app-metadata.properties" in the jar, and a
 * file named by the property "tamarack.metadata" may add or replace entries.
 */
public final class TamarackApplication {
    static final String RESOURCE = "app-metadata.properties";

    private TamarackApplication() {}

    public static String getAppMetaData(String key, String defaultValue) {
        if (key == null) return defaultValue;
        return metaData().getProperty(key, defaultValue);
    }

    static Properties metaData() {
        Properties properties = new Properties();
        try (InputStream in = TamarackApplication.class.getResourceAsStream(RESOURCE)) {
            if (in != null) properties.load(in);
        } catch (IOException e) {
            MFLog.error("Could not read the app meta-data: " + e.getMessage());
        }
        String overrides = System.getProperty("tamarack.metadata");
        if (overrides != null && !overrides.isEmpty()) {
            try (InputStream in = Files.newInputStream(Paths.get(overrides))) {
                properties.load(in);
            } catch (IOException | IllegalArgumentException e) {
                MFLog.error("Could not read the app meta-data file " + overrides + ": " + e.getMessage());
            }
        }
        return properties;
    }
}
