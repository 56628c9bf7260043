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

    private DeploymentFile() {}

    /** Sets the web-service host, keeping every other line of the file as it was. */
    static void setWebServiceHost(Path dataDir, String url) throws IOException {
        Path file = dataDir.resolve(NAME);
        List<String> lines = new ArrayList<>();
        if (Files.exists(file)) {
            for (String line : Files.readAllLines(file, StandardCharsets.UTF_8)) {
                if (!line.trim().startsWith(WEB_SERVICE_KEY + "=")) lines.add(line);
            }
        }
        lines.add(WEB_SERVICE_KEY + "=" + url);
        Files.createDirectories(dataDir);
        Path temporary = Files.createTempFile(dataDir, NAME, ".tmp");
        Files.write(temporary, lines, StandardCharsets.UTF_8);
        Files.move(temporary, file, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
    }
}
