package com.moorfield.tamarack;

import com.sun.net.httpserver.HttpExchange;
import com.sun.net.httpserver.HttpServer;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.io.PrintStream;
import java.net.InetAddress;
import java.net.InetSocketAddress;
import java.net.ServerSocket;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.stream.Collectors;

public final class HttpManagerTest {
    private static final long WAIT = 10_000;
    private static int nextId = 5000;

    private HttpManagerTest() {}

    /** One completion as the core would receive it. */
    static final class Completion {
        final int error;
        final int status;
        final int length;
        final String body;
        final Map<String, String> headers = new HashMap<>();

        Completion(int error, int status, int length, String body, String[] headers) {
            this.error = error;
            this.status = status;
            this.length = length;
            this.body = body;
            for (int i = 0; headers != null && i + 1 < headers.length; i += 2) {
                this.headers.put(headers[i].toLowerCase(java.util.Locale.ROOT), headers[i + 1]);
            }
        }
    }

    private static final Map<Integer, List<Completion>> completions = new HashMap<>();

    static {
        HttpManager.setCompletions((id, error, status, length, body, headers) -> {
            synchronized (completions) {
                completions.computeIfAbsent(id, k -> new ArrayList<>()).add(new Completion(error, status, length, body, headers));
            }
        });
    }

    /** Starts the request and waits for its completion; fails unless exactly one arrives. */
    private static Completion request(String url, String params, String path, boolean get, boolean toFile,
                                      boolean preserve) {
        int id = ++nextId;
        Check.equal(id, HttpManager.requestURL(id, url, params, path, get, toFile, preserve), "the request id answered");
        Check.eventually(() -> completionsOf(id).size() > 0, WAIT, "completion of " + url);
        Check.pause(100);
        List<Completion> got = completionsOf(id);
        Check.equal(1, got.size(), "completions of request " + id);
        return got.get(0);
    }

    private static List<Completion> completionsOf(int id) {
        synchronized (completions) {
            return new ArrayList<>(completions.getOrDefault(id, List.of()));
        }
    }

    /** A loopback server: "/echo" answers method, content type, query and body; "/missing" 404; "/slow" sleeps. */
    private static HttpServer server() throws IOException {
        HttpServer server = HttpServer.create(new InetSocketAddress(InetAddress.getLoopbackAddress(), 0), 0);
        server.createContext("/echo", exchange -> {
            String body = new String(exchange.getRequestBody().readAllBytes(), StandardCharsets.UTF_8);
            String answer = exchange.getRequestMethod() + "|" + exchange.getRequestHeaders().getFirst("Content-Type")
                    + "|" + exchange.getRequestURI().getRawQuery() + "|" + body;
            exchange.getResponseHeaders().add("X-Answer", "echo");
            reply(exchange, 200, answer);
        });
        server.createContext("/missing", exchange -> reply(exchange, 404, "no such page"));
        server.createContext("/file", exchange -> reply(exchange, 200, "new contents ü"));
        server.createContext("/slow", exchange -> {
            Check.pause(2000);
            reply(exchange, 200, "late");
        });
        server.start();
        return server;
    }

    private static void reply(HttpExchange exchange, int status, String text) throws IOException {
        byte[] bytes = text.getBytes(StandardCharsets.UTF_8);
        exchange.getResponseHeaders().add("Content-Type", "text/plain; charset=utf-8");
        exchange.sendResponseHeaders(status, bytes.length);
        try (OutputStream out = exchange.getResponseBody()) {
            out.write(bytes);
        }
    }

    private static String base(HttpServer server) {
        return "http://127.0.0.1:" + server.getAddress().getPort();
    }

    public static void testPostCarriesFormBodyAndGetCarriesQuery() throws IOException {
        HttpServer server = server();
        try {
            Completion post = request(base(server) + "/echo", "a=1&b=x%20y", "", false, false, false);
            Check.equal(0, post.error, "POST error code");
            Check.equal(200, post.status, "POST status");
            Check.equal("POST|application/x-www-form-urlencoded; charset=UTF-8|null|a=1&b=x%20y", post.body, "POST echo");
            Check.equal(post.body.getBytes(StandardCharsets.UTF_8).length, post.length, "POST length");
            Check.equal("echo", post.headers.get("x-answer"), "response header handed over");

            Completion get = request(base(server) + "/echo", "a=1&b=2", "", true, false, false);
            Check.equal("GET|null|a=1&b=2|", get.body, "GET carries the parameters as query");
            Completion getWithQuery = request(base(server) + "/echo?z=0", "a=1", "", true, false, false);
            Check.equal("GET|null|z=0&a=1|", getWithQuery.body, "GET appends to an existing query");
            Completion getWithout = request(base(server) + "/echo", "", "", true, false, false);
            Check.equal("GET|null|null|", getWithout.body, "GET without parameters has no query");

            Completion missing = request(base(server) + "/missing", "", "", true, false, false);
            Check.equal(0, missing.error, "an HTTP error status is a response");
            Check.equal(404, missing.status, "404 status");
            Check.equal("no such page", missing.body, "the error page as body");
        } finally {
            server.stop(0);
        }
    }

    public static void testFailuresCompleteOnceWithTheirErrorCodes() throws IOException {
        HttpServer server = server();
        int closedPort;
        try (ServerSocket probe = new ServerSocket(0)) {
            closedPort = probe.getLocalPort();
        }
        System.setProperty("tamarack.http.requestTimeoutMs", "300");
        try {
            Object[][] cases = {
                {"http://127.0.0.1:" + closedPort + "/x", HttpManager.ERR_CONNECTION, "refused connection"},
                {base(server) + "/slow", HttpManager.ERR_HTTP_RESPONSE, "no answer in time"},
                {"not a url at all", HttpManager.ERR_CANT_CREATE_REQUEST, "malformed URL"},
                {"ftp://127.0.0.1/file", HttpManager.ERR_CANT_CREATE_REQUEST, "unsupported scheme"},
                {"", HttpManager.ERR_CANT_CREATE_REQUEST, "empty URL"},
            };
            for (Object[] c : cases) {
                Completion failed = request((String) c[0], "p=1", "", false, false, false);
                Check.equal(c[1], failed.error, (String) c[2]);
                Check.equal(0, failed.status, (String) c[2] + ": no status");
                Check.equal("", failed.body, (String) c[2] + ": no body");
            }
        } finally {
            System.clearProperty("tamarack.http.requestTimeoutMs");
            server.stop(0);
        }
    }

    public static void testDownloadsReplaceTheFileOnlyWhenComplete() throws IOException {
        HttpServer server = server();
        Path directory = Check.temporaryDirectory("download");
        Path target = directory.resolve("library.json");
        try {
            Files.write(target, "old".getBytes(StandardCharsets.UTF_8));
            Completion missing = request(base(server) + "/missing", "", target.toString(), true, true, false);
            Check.equal(404, missing.status, "error status");
            Check.equal("old", Files.readString(target), "an error page does not replace the stored file");
            Check.equal("no such page", missing.body, "the error page as the download's body");
            Completion missingKept = request(base(server) + "/missing", "", target.toString(), true, true, true);
            Check.equal("no such page", missingKept.body, "the error page as body with preserve-body");
            Check.equal("old", Files.readString(target), "the stored file is still kept");

            Completion plain = request(base(server) + "/file", "", target.toString(), true, true, false);
            Check.equal(0, plain.error, "download error code");
            Check.equal(200, plain.status, "download status");
            Check.equal("new contents ü", Files.readString(target), "the file holds the download");
            Check.equal((int) Files.size(target), plain.length, "length is the file's size");
            Check.equal("", plain.body, "no body without preserve-body");

            Completion preserved = request(base(server) + "/file", "", target.toString(), true, true, true);
            Check.equal("new contents ü", preserved.body, "the body with preserve-body");

            List<String> left = Files.list(directory).map(p -> p.getFileName().toString()).collect(Collectors.toList());
            Check.equal(List.of("library.json"), left, "no temporary file left behind");

            Completion noDirectory = request(base(server) + "/file", "", target.resolve("below-a-file").toString(),
                    true, true, false);
            Check.equal(HttpManager.ERR_FILE_STORAGE, noDirectory.error, "a path that cannot be written");
        } finally {
            server.stop(0);
        }
    }

    public static void testParametersAndBodiesStayOutOfTheLog() throws IOException {
        HttpServer server = server();
        PrintStream original = System.out;
        ByteArrayOutputStream captured = new ByteArrayOutputStream();
        int level = MFLog.getLogLevel();
        MFLog.setLogLevel(8);
        System.setOut(new PrintStream(captured, true, StandardCharsets.UTF_8));
        try {
            request(base(server) + "/echo", "token=SECRET-TOKEN", "", false, false, false);
            request(base(server) + "/echo?auth=SECRET-QUERY", "token=SECRET-TOKEN", "", true, false, false);
            request("http://127.0.0.1:1/x?auth=SECRET-QUERY", "token=SECRET-TOKEN", "", false, false, false);
        } finally {
            System.setOut(original);
            MFLog.setLogLevel(level);
            server.stop(0);
        }
        String log = captured.toString(StandardCharsets.UTF_8);
        Check.isTrue(log.contains("HttpManager request"), "requests are logged at all: " + log);
        Check.isTrue(!log.contains("SECRET"), "no parameter, query or body in the log: " + log);
    }

}
