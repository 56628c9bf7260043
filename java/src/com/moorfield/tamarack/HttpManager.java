package com.moorfield.tamarack;

import java.io.IOException;
import java.net.ConnectException;
import java.net.URI;
import java.net.URISyntaxException;
import java.net.http.HttpClient;
import java.net.http.HttpConnectTimeoutException;
import java.net.http.HttpHeaders;
import java.net.http.HttpRequest;
import java.net.http.HttpResponse;
import java.net.http.HttpTimeoutException;
import java.nio.channels.UnresolvedAddressException;
import java.nio.charset.Charset;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.time.Duration;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.CompletionException;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.RejectedExecutionException;
import java.util.concurrent.atomic.AtomicBoolean;
import javax.net.ssl.SSLException;

/**
 * The core's HTTP requests, performed with java.net.http on the client's own threads. A POST
 * carries the parameter text as a form body, a GET as the query. Downloads go to a temporary
 * file beside the target and are renamed into place only when complete and successful. Every
 * accepted request gets exactly one completion. Bodies and parameters are never logged, and
 * URLs only without their query.
 */
public final class HttpManager {
    static final int ERR_NONE = 0;
    static final int ERR_INTERNAL = -1;
    static final int ERR_HTTP_RESPONSE = -2;
    static final int ERR_CONNECTION = -3;
    static final int ERR_INVALID_RESPONSE = -4;
    static final int ERR_CANT_CREATE_REQUEST = -5;
    static final int ERR_TASK_CREATION = -100;
    static final int ERR_FILE_STORAGE = -101;

    /** Where completions go: the core's entry point outside tests. */
    interface Completions {
        void complete(int requestId, int error, int status, int length, String body, String[] headers);
    }

    /** Sees each request first: true when it answers the request itself (a replayed session). */
    interface RequestTap {
        boolean takes(int requestId, String path, boolean toFile);
    }

    private static volatile Completions completions = HttpManager::onHttpComplete;
    static final RequestTap NETWORK = (requestId, path, toFile) -> false;
    private static volatile RequestTap requestTap = NETWORK;
    private static final ExecutorService workers = Executors.newCachedThreadPool(task -> {
        Thread thread = new Thread(task, "tamarack-http");
        thread.setDaemon(true);
        return thread;
    });
    private static HttpClient client;
    private static Object clientTrust;

    private HttpManager() {}

    static void setCompletions(Completions newCompletions) {
        completions = newCompletions;
    }

    static void setRequestTap(RequestTap tap) {
        requestTap = tap;
    }

    /** Starts the request and answers its id; the outcome comes later through onHttpComplete. */
    public static int requestURL(int requestId, String url, String params, String path, boolean useGet,
                                 boolean toFile, boolean preserveBody) {
        if (requestTap.takes(requestId, path == null ? "" : path, toFile)) return requestId;
        Request request = new Request(requestId, url == null ? "" : url, params == null ? "" : params,
                path == null ? "" : path, useGet, toFile, preserveBody);
        try {
            workers.execute(request::perform);
        } catch (RejectedExecutionException e) {
            request.complete(ERR_TASK_CREATION, 0, 0, "", null);
        }
        return requestId;
    }

    /** Marshalled: called from the HTTP threads. */
    public static native void onHttpComplete(int requestId, int error, int status, int length, String body,
                                             String[] headers);

    static synchronized HttpClient client() throws java.security.GeneralSecurityException, IOException {
        javax.net.ssl.SSLContext trust = TrustStores.context();
        if (client == null || clientTrust != trust) {
            client = HttpClient.newBuilder()
                    .connectTimeout(Duration.ofMillis(Long.getLong("tamarack.http.connectTimeoutMs", 15000L)))
                    .followRedirects(HttpClient.Redirect.NORMAL)
                    .sslContext(trust)
                    .executor(workers)
                    .build();
            clientTrust = trust;
        }
        return client;
    }

    /** The URL without query, fragment or user information, fit for a log line. */
    static String loggableUrl(String url) {
        try {
            URI uri = new URI(url);
            if (uri.getScheme() == null || uri.getHost() == null) return "(invalid URL)";
            return uri.getScheme() + "://" + uri.getHost() + (uri.getPort() >= 0 ? ":" + uri.getPort() : "")
                    + (uri.getRawPath() == null ? "" : uri.getRawPath());
        } catch (URISyntaxException e) {
            return "(invalid URL)";
        }
    }

    private static final class Request {
        final int id;
        final String url;
        final String params;
        final String path;
        final boolean useGet;
        final boolean toFile;
        final boolean preserveBody;
        final AtomicBoolean completed = new AtomicBoolean();

        Request(int id, String url, String params, String path, boolean useGet, boolean toFile, boolean preserveBody) {
            this.id = id;
            this.url = url;
            this.params = params;
            this.path = path;
            this.useGet = useGet;
            this.toFile = toFile;
            this.preserveBody = preserveBody;
        }

        void perform() {
            try {
                HttpRequest request = build();
                if (request == null) return;
                if (toFile) {
                    download(request);
                } else {
                    HttpResponse<byte[]> response = client().send(request, HttpResponse.BodyHandlers.ofByteArray());
                    byte[] body = response.body();
                    logOutcome(response.statusCode(), body.length);
                    complete(ERR_NONE, response.statusCode(), body.length, decode(body, response.headers()),
                            response.headers());
                }
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
                fail(ERR_INTERNAL, e);
            } catch (Exception | LinkageError e) {
                fail(errorFor(e), e);
            } finally {
                // Whatever went wrong, the core hears of the request once.
                if (!completed.get()) complete(ERR_INTERNAL, 0, 0, "", null);
            }
        }

        private HttpRequest build() {
            URI uri;
            try {
                String target = useGet && !params.isEmpty() ? url + (url.contains("?") ? "&" : "?") + params : url;
                uri = new URI(target);
                String scheme = uri.getScheme() == null ? "" : uri.getScheme().toLowerCase(java.util.Locale.ROOT);
                if (!scheme.equals("http") && !scheme.equals("https") || uri.getHost() == null) {
                    throw new URISyntaxException(target, "not an http or https URL");
                }
            } catch (URISyntaxException e) {
                MFLog.warn("HttpManager request " + id + " has an invalid URL " + loggableUrl(url));
                complete(ERR_CANT_CREATE_REQUEST, 0, 0, "", null);
                return null;
            }
            HttpRequest.Builder builder = HttpRequest.newBuilder(uri)
                    .timeout(Duration.ofMillis(Long.getLong("tamarack.http.requestTimeoutMs", 30000L)));
            if (useGet) {
                builder.GET();
            } else {
                builder.header("Content-Type", "application/x-www-form-urlencoded; charset=UTF-8")
                        .POST(HttpRequest.BodyPublishers.ofString(params, StandardCharsets.UTF_8));
            }
            MFLog.debug("HttpManager request " + id + ": " + (useGet ? "GET " : "POST ") + loggableUrl(url));
            return builder.build();
        }

        private void download(HttpRequest request) throws Exception {
            Path target;
            Path temporary;
            try {
                target = Paths.get(path).toAbsolutePath();
                Path directory = target.getParent();
                temporary = Files.createTempFile(directory, "." + target.getFileName(), ".part");
            } catch (IOException | RuntimeException e) {
                MFLog.warn("HttpManager request " + id + " cannot write " + path + ": " + e.getMessage());
                complete(ERR_FILE_STORAGE, 0, 0, "", null);
                return;
            }
            try {
                HttpResponse<Path> response = client().send(request, HttpResponse.BodyHandlers.ofFile(temporary));
                long size = Files.size(temporary);
                int status = response.statusCode();
                boolean success = status >= 200 && status < 300;
                // An error page is always passed on as the body; it never replaces what is stored
                // under the target name.
                String body = preserveBody || !success ? decode(Files.readAllBytes(temporary), response.headers()) : "";
                if (success) {
                    Files.move(temporary, target, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
                }
                logOutcome(status, size);
                complete(ERR_NONE, status, (int) Math.min(size, Integer.MAX_VALUE), body, response.headers());
            } catch (IOException e) {
                if (isFileError(e)) {
                    MFLog.warn("HttpManager request " + id + " cannot write " + path + ": " + e.getMessage());
                    complete(ERR_FILE_STORAGE, 0, 0, "", null);
                } else {
                    throw e;
                }
            } finally {
                Files.deleteIfExists(temporary);
            }
        }

        private void logOutcome(int status, long size) {
            MFLog.debug("HttpManager request " + id + " answered " + status + " (" + size + " bytes)");
        }

        private void fail(int error, Throwable cause) {
            MFLog.warn("HttpManager request " + id + " to " + loggableUrl(url) + " failed (" + error + "): "
                    + cause.getClass().getSimpleName());
            complete(error, 0, 0, "", null);
        }

        void complete(int error, int status, int length, String body, HttpHeaders headers) {
            if (!completed.compareAndSet(false, true)) return;
            try {
                completions.complete(id, error, status, length, body, headers == null ? null : flatten(headers));
            } catch (LinkageError e) {
                MFLog.error("HttpManager cannot reach the core: " + e);
            }
        }
    }

    static int errorFor(Throwable e) {
        Throwable cause = e instanceof CompletionException && e.getCause() != null ? e.getCause() : e;
        if (cause instanceof HttpConnectTimeoutException) return ERR_CONNECTION;
        if (cause instanceof HttpTimeoutException) return ERR_HTTP_RESPONSE;
        if (cause instanceof ConnectException || cause instanceof UnresolvedAddressException
                || cause instanceof java.net.UnknownHostException || cause instanceof SSLException) {
            return ERR_CONNECTION;
        }
        if (cause instanceof IllegalArgumentException) return ERR_CANT_CREATE_REQUEST;
        if (cause instanceof IOException) {
            // The JDK wraps an unresolvable host or refused connection in a plain IOException
            // whose cause says so.
            Throwable inner = cause.getCause();
            if (inner instanceof UnresolvedAddressException || inner instanceof ConnectException) return ERR_CONNECTION;
            return ERR_INVALID_RESPONSE;
        }
        if (cause instanceof RejectedExecutionException) return ERR_TASK_CREATION;
        return ERR_INTERNAL;
    }

    private static boolean isFileError(IOException e) {
        return e instanceof java.nio.file.FileSystemException;
    }

    private static String decode(byte[] body, HttpHeaders headers) {
        Charset charset = StandardCharsets.UTF_8;
        String type = headers.firstValue("Content-Type").orElse("");
        int at = type.toLowerCase(java.util.Locale.ROOT).indexOf("charset=");
        if (at >= 0) {
            String name = type.substring(at + 8).split(";")[0].trim().replace("\"", "");
            try {
                charset = Charset.forName(name);
            } catch (IllegalArgumentException ignored) {
                // Unknown charset: UTF-8 it is.
            }
        }
        return new String(body, charset);
    }

    private static String[] flatten(HttpHeaders headers) {
        List<String> pairs = new ArrayList<>();
        for (Map.Entry<String, List<String>> header : headers.map().entrySet()) {
            for (String value : header.getValue()) {
                pairs.add(header.getKey());
                pairs.add(value);
            }
        }
        return pairs.toArray(new String[0]);
    }
}
