package com.moorfield.tamarack;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.List;

/** The data directory's "deployment.properties", which the core reads over the shipped one. */
final class DeploymentFile {
    static final String NAME = "deployment.properties";
    private static final String WEB_SERVICE_KEY = "web_service_host";
    private static final String EVENT_LOG_KEY = "event_log_url";
    // Where a web service of ours keeps its event-log collector; a sign-in profile may name another.
    private static final String EVENT_LOG_PATH = "/clog/";

    private DeploymentFile() {}

    /**
     * Sets the web-service host, and the default event-log collector beside it, keeping every
     * other line of the file as it was.
     */
    static void setWebServiceHost(Path dataDir, String url) throws IOException {
        Path file = dataDir.resolve(NAME);
        List<String> lines = new ArrayList<>();
        if (Files.exists(file)) {
            for (String line : Files.readAllLines(file, StandardCharsets.UTF_8)) {
                String trimmed = line.trim();
                if (!trimmed.startsWith(WEB_SERVICE_KEY + "=") && !trimmed.startsWith(EVENT_LOG_KEY + "=")) {
                    lines.add(line);
                }
            }
        }
        lines.add(WEB_SERVICE_KEY + "=" + url);
        lines.add(EVENT_LOG_KEY + "=" + stripTrailingSlash(url) + EVENT_LOG_PATH);
        Files.createDirectories(dataDir);
        Path temporary = Files.createTempFile(dataDir, NAME, ".tmp");
        Files.write(temporary, lines, StandardCharsets.UTF_8);
        Files.move(temporary, file, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
    }

    private static String stripTrailingSlash(String url) {
        return url.endsWith("/") ? url.substring(0, url.length() - 1) : url;
    }
}
