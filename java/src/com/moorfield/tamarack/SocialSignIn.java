package com.moorfield.tamarack;

import java.io.IOException;
import java.net.URI;
import java.net.URLEncoder;
import java.net.http.HttpClient;
import java.net.http.HttpRequest;
import java.net.http.HttpResponse;
import java.nio.charset.StandardCharsets;
import java.time.Duration;
import java.util.Locale;

/**
 * The social networks' sign-in on the desktop: a dialog asks whether to sign in as a named test
 * user, and the local identity service (beside the web service, on this machine) issues that
 * user's id and token, as the network's own library would on a device. The dialog is answered
 * by the alert policy, by the host's choice of answer, or on the console.
 */
final class SocialSignIn {
    enum Network {
        FACEBOOK("facebook", "Facebook"),
        GOOGLE("google", "Google+"),
        YAHOO("yahoo", "Yahoo");

        final String wireName;
        final String title;

        Network(String wireName, String title) {
            this.wireName = wireName;
            this.title = title;
        }
    }

    /** What the network's library hands over after a sign-in. */
    static final class Identity {
        final String userId;
        final String displayName;
        final String avatarUrl;
        final String token;

        Identity(String userId, String displayName, String avatarUrl, String token) {
            this.userId = userId;
            this.displayName = displayName;
            this.avatarUrl = avatarUrl;
            this.token = token;
        }
    }

    /** Runs on the engine thread. */
    interface Outcome {
        void signedIn(Identity identity);

        void failed(String reason);
    }

    static final String CANCELLED = "cancelled by the player";
    private static final String DEFAULT_USER = "pat";
    private static final Duration TIMEOUT = Duration.ofSeconds(10);

    private static volatile String userName = System.getProperty("tamarack.socialUser", DEFAULT_USER);
    // -1: the alert policy answers; 0: sign in; 1: cancel.
    private static volatile int forcedAnswer = answerIndex(System.getProperty("tamarack.signInAnswer"));

    /** Issues a test user's identity: the local identity service, or a recorded session's answers. */
    interface IdentityService {
        Identity request(String webService, Network network, String user) throws IOException;
    }

    static final IdentityService LOCAL_SERVICE = SocialSignIn::requestIdentity;
    private static volatile IdentityService identityService = LOCAL_SERVICE;

    static void setIdentityService(IdentityService service) {
        identityService = service;
    }

    private SocialSignIn() {}

    static void setUserName(String name) {
        userName = name;
    }

    /** "accept" or "decline" answers every sign-in dialog; null leaves it to the alert policy. */
    static void setAnswer(String answer) {
        forcedAnswer = answerIndex(answer);
    }

    static int answerIndex(String answer) {
        if (answer == null || answer.isEmpty()) return -1;
        switch (answer.toLowerCase(Locale.ROOT)) {
            case "accept": return 0;
            case "decline": return 1;
            default: throw new IllegalArgumentException("the sign-in answer must be accept or decline: " + answer);
        }
    }

    /** Engine thread: shows the dialog; the outcome comes later, on the engine thread. */
    static void signIn(Network network, Outcome outcome) {
        // Read here, on the engine thread, where the core answers it.
        String webService = JNIUtils.getAppConstHTTPServerAddress();
        String user = userName;
        AlertPresenter.ask(network.title, "Sign in to " + network.title + " as the test user \"" + user
                + "\" of the local identity service?", "Sign in", "Cancel", forcedAnswer, answered -> {
                    int index = SessionTap.current().signInChoice(answered);
                    if (index != 0) {
                        DesktopUi.show(network.title + ": sign-in cancelled");
                        EngineThreadQueue.post(() -> outcome.failed(CANCELLED));
                        return;
                    }
                    try {
                        Identity identity = identityService.request(webService, network, user);
                        DesktopUi.show(network.title + ": signed in as " + identity.displayName + " (" + identity.userId + ")");
                        EngineThreadQueue.post(() -> outcome.signedIn(identity));
                    } catch (IOException e) {
                        String reason = "identity service: " + e.getMessage();
                        DesktopUi.show(network.title + ": sign-in failed, " + reason);
                        EngineThreadQueue.post(() -> outcome.failed(reason));
                    }
                });
    }

    private static Identity requestIdentity(String webService, Network network, String user) throws IOException {
        if (webService == null || webService.isEmpty()) throw new IOException("no web service is configured");
        String base = webService.endsWith("/") ? webService.substring(0, webService.length() - 1) : webService;
        String form = "network=" + URLEncoder.encode(network.wireName, StandardCharsets.UTF_8)
                + "&user=" + URLEncoder.encode(user, StandardCharsets.UTF_8);
        HttpRequest request;
        try {
            request = HttpRequest.newBuilder(URI.create(base + "/identity/token"))
                    .timeout(TIMEOUT)
                    .header("Content-Type", "application/x-www-form-urlencoded")
                    .POST(HttpRequest.BodyPublishers.ofString(form))
                    .build();
        } catch (IllegalArgumentException e) {
            throw new IOException("bad web-service address " + webService);
        }
        HttpResponse<String> response;
        try {
            response = HttpClient.newBuilder().connectTimeout(TIMEOUT).build()
                    .send(request, HttpResponse.BodyHandlers.ofString(StandardCharsets.UTF_8));
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            throw new IOException("interrupted");
        }
        String body = response.body();
        String userId = JsonText.stringMember(body, "user_id");
        String token = JsonText.stringMember(body, "token");
        if (response.statusCode() != 200 || !"success".equals(JsonText.stringMember(body, "result"))
                || userId == null || token == null) {
            String message = JsonText.stringMember(body, "message");
            throw new IOException("HTTP " + response.statusCode() + (message == null ? "" : ", " + message));
        }
        String name = JsonText.stringMember(body, "display_name");
        String avatar = JsonText.stringMember(body, "avatar_url");
        return new Identity(userId, name == null ? user : name, avatar == null ? "" : avatar, token);
    }
}
