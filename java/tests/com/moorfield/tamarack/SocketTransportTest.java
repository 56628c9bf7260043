package com.moorfield.tamarack;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.net.ServerSocket;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.security.KeyStore;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.TimeUnit;
import javax.net.ssl.KeyManagerFactory;
import javax.net.ssl.SSLContext;

public final class SocketTransportTest {
    private static final long WAIT = 10_000;

    private SocketTransportTest() {}

    private static RecordingSocketEvents recorder() {
        RecordingSocketEvents events = new RecordingSocketEvents();
        SocketTransport.setEvents(events);
        System.setProperty("tamarack.socket.reconnectDelayMs", "20");
        System.setProperty("tamarack.socket.reconnectAttempts", "3");
        return events;
    }

    /** Frames of growing size, numbered, so a reordering or loss shows in the bytes. */
    private static byte[] frame(int number) {
        byte[] frame = new byte[1 + number % 300];
        Arrays.fill(frame, (byte) number);
        return frame;
    }

    public static void testFramesSentRightAfterConnectArriveInCallOrder() throws IOException {
        RecordingSocketEvents events = recorder();
        try (LoopbackServer server = LoopbackServer.echo()) {
            ByteArrayOutputStream sent = new ByteArrayOutputStream();
            SocketTransport.androidConnectSocket("127.0.0.1", server.port(), false);
            for (int i = 0; i < 200; i++) {
                byte[] frame = frame(i);
                sent.write(frame, 0, frame.length);
                SocketTransport.androidSendBytes(frame);
            }
            Check.eventually(() -> events.bytes().length == sent.size(), WAIT, "all bytes echoed");
            Check.isTrue(Arrays.equals(sent.toByteArray(), events.bytes()), "echoed bytes in the order sent");
            Check.equal(List.of("state 3", "state 4"), events.events(), "connecting, then connected");
            SocketTransport.androidDisconnectExplicitSocket();
            Check.eventually(() -> events.has("state 6"), WAIT, "disconnected");
        }
    }

    public static void testExplicitDisconnectWritesWhatWasQueuedAndDoesNotReconnect() throws IOException {
        RecordingSocketEvents events = recorder();
        try (LoopbackServer server = LoopbackServer.echo()) {
            SocketTransport.androidConnectSocket("127.0.0.1", server.port(), false);
            Check.eventually(() -> events.has("state 4"), WAIT, "connected");
            SocketTransport.androidSendBytes(new byte[] {1, 2, 3});
            SocketTransport.androidDisconnectExplicitSocket();
            Check.eventually(() -> events.has("state 6"), WAIT, "disconnected");
            Check.equal(List.of("state 3", "state 4", "state 5", "state 6"), events.events(), "state sequence");
            Check.eventually(() -> server.received().length == 3, WAIT, "the last frame reached the server");
            SocketTransport.androidSendBytes(new byte[] {9});
            Check.pause(300);
            Check.equal(1, server.connections(), "no reconnect after an explicit disconnect");
            Check.equal(4, events.events().size(), "nothing reported after disconnected");
        }
    }

    public static void testConnectionStillClosingIsNotReportedOnceANewOneIsAskedFor() throws Exception {
        RecordingSocketEvents events = recorder();
        System.setProperty("tamarack.socket.closeGraceMs", "300");
        // A peer that never reads: the old connection is still writing when the new one starts.
        try (ServerSocket stalled = new ServerSocket(0); LoopbackServer server = LoopbackServer.echo()) {
            SocketTransport.androidConnectSocket("127.0.0.1", stalled.getLocalPort(), false);
            try (java.net.Socket held = stalled.accept()) {
                Check.isTrue(held.isConnected(), "the stalled peer holds the connection");
                Check.eventually(() -> events.has("state 4"), WAIT, "connected to the stalled peer");
                SocketTransport.androidSendBytes(new byte[32 << 20]);
                SocketTransport.androidDisconnectExplicitSocket();
                SocketTransport.androidConnectSocket("127.0.0.1", server.port(), false);
                Check.eventually(() -> events.count("state 4") == 2, WAIT, "connected to the new peer");
                Check.pause(800);  // the old connection is closed by its grace timer meanwhile
                Check.equal(List.of("state 3", "state 4", "state 5", "state 3", "state 4"), events.events(),
                        "nothing of the old connection after the new connect");
            }
            SocketTransport.androidDisconnectExplicitSocket();
            Check.eventually(() -> events.has("state 6"), WAIT, "the new connection's own disconnect is reported");
        } finally {
            System.clearProperty("tamarack.socket.closeGraceMs");
        }
    }

    public static void testRefusedConnectionReportsErrorOnce() throws IOException {
        RecordingSocketEvents events = recorder();
        int closedPort;
        try (ServerSocket probe = new ServerSocket(0)) {
            closedPort = probe.getLocalPort();
        }
        SocketTransport.androidConnectSocket("127.0.0.1", closedPort, false);
        Check.eventually(() -> events.has("state 6"), WAIT, "disconnected after the failure");
        Check.equal(List.of("state 3", "error -100", "state 6"), events.events(), "error -100, then disconnected");
    }

    public static void testDroppedConnectionIsReconnectedAndCarriesNewFrames() throws IOException {
        RecordingSocketEvents events = recorder();
        try (LoopbackServer server = new LoopbackServer(javax.net.ServerSocketFactory.getDefault(), 0, List.of(1))) {
            SocketTransport.androidConnectSocket("127.0.0.1", server.port(), false);
            SocketTransport.androidSendBytes(new byte[] {7});
            Check.eventually(() -> events.has("reconnected"), WAIT, "reconnected after the server dropped us");
            Check.equal(2, server.connections(), "a second connection");
            Check.equal(List.of("state 3", "state 4", "state 3", "state 4", "reconnected"), events.events(),
                    "connecting again, connected, then the reconnect");
            SocketTransport.androidSendBytes(new byte[] {42, 43});
            Check.eventually(() -> Arrays.equals(new byte[] {42, 43}, events.bytes()), WAIT,
                    "the new connection echoes");
            SocketTransport.androidDisconnectExplicitSocket();
            Check.eventually(() -> events.has("state 6"), WAIT, "disconnected");
            Check.equal(0L, events.count("error -100"), "no error when the reconnect worked");
        }
    }

    public static void testFramesHandedOverWhileReconnectingAreReportedLost() throws IOException {
        RecordingSocketEvents events = recorder();
        System.setProperty("tamarack.socket.reconnectDelayMs", "400");
        try (LoopbackServer server = new LoopbackServer(javax.net.ServerSocketFactory.getDefault(), 0, List.of(1))) {
            SocketTransport.androidConnectSocket("127.0.0.1", server.port(), false);
            SocketTransport.androidSendBytes(new byte[] {7});
            Check.eventually(() -> events.count("state 3") == 2, WAIT, "reconnecting after the server dropped us");
            SocketTransport.androidSendBytes(new byte[] {9});
            Check.eventually(() -> events.has("error -101"), WAIT, "the lost frame is reported");
            Check.equal(List.of("state 3", "state 4", "state 3", "state 4", "reconnected", "error -101"),
                    events.events(), "reported once the connection is back");
            SocketTransport.androidSendBytes(new byte[] {42});
            Check.eventually(() -> Arrays.equals(new byte[] {42}, events.bytes()), WAIT, "only the new frame arrives");
            Check.equal(0L, events.count("error -100"), "no connection error");
            SocketTransport.androidDisconnectExplicitSocket();
            Check.eventually(() -> events.has("state 6"), WAIT, "disconnected");
        } finally {
            System.setProperty("tamarack.socket.reconnectDelayMs", "20");
        }
    }

    public static void testReconnectGivesUpAfterBoundedAttempts() throws IOException {
        RecordingSocketEvents events = recorder();
        try (LoopbackServer server = new LoopbackServer(javax.net.ServerSocketFactory.getDefault(), 0, List.of(1))) {
            SocketTransport.androidConnectSocket("127.0.0.1", server.port(), false);
            Check.eventually(() -> events.has("state 4"), WAIT, "connected");
            server.stopListening();
            SocketTransport.androidSendBytes(new byte[] {1});
            Check.eventually(() -> events.has("state 6"), WAIT, "gave up");
            Check.equal(List.of("state 3", "state 4", "state 3", "error -100", "state 6"), events.events(),
                    "one error after the attempts, then disconnected");
        }
    }

    public static void testPeerThatClosesAtOnceUsesUpTheAttemptsInsteadOfBeingReconnectedForEver()
            throws IOException {
        RecordingSocketEvents events = recorder();
        try (LoopbackServer server = LoopbackServer.closingAtOnce()) {
            SocketTransport.androidConnectSocket("127.0.0.1", server.port(), false);
            Check.eventually(() -> events.has("state 6"), WAIT, "gave up on a peer that never keeps a session");
            Check.equal(4, server.connections(), "the first connection and three attempts, none confirmed");
            Check.equal(3L, events.count("reconnected"), "each attempt that connected is reported");
            Check.equal(1L, events.count("error -100"), "one error once the attempts are used up");
        }
    }

    public static void testConfirmedSessionStartsTheAttemptsAfresh() throws IOException {
        RecordingSocketEvents events = recorder();
        // Five connections in a row are dropped at their first frame; three attempts allowed.
        try (LoopbackServer server = new LoopbackServer(javax.net.ServerSocketFactory.getDefault(), 0,
                List.of(1, 2, 3, 4, 5))) {
            SocketTransport.androidConnectSocket("127.0.0.1", server.port(), false);
            Check.eventually(() -> events.has("state 4"), WAIT, "connected");
            for (int drop = 1; drop <= 5; drop++) {
                final long reconnects = drop;
                SocketTransport.androidSocketSessionConfirmed();
                SocketTransport.androidSendBytes(new byte[] {(byte) drop});
                Check.eventually(() -> events.count("reconnected") == reconnects, WAIT, "reconnected after drop " + drop);
            }
            SocketTransport.androidSendBytes(new byte[] {42});
            Check.eventually(() -> Arrays.equals(new byte[] {42}, events.bytes()), WAIT, "the sixth connection echoes");
            Check.equal(0L, events.count("error -100"), "never gave up: every session was confirmed");
            SocketTransport.androidDisconnectExplicitSocket();
            Check.eventually(() -> events.has("state 6"), WAIT, "disconnected");
        }
    }

    public static void testTlsNeedsTrustAndTheRightHostName() throws Exception {
        Path directory = Check.temporaryDirectory("tls");
        SSLContext forAddress = serverContext(directory, "address", "ip:127.0.0.1");
        SSLContext forOtherName = serverContext(directory, "other", "dns:elsewhere.test");
        Path trustFile = directory.resolve("trusted.pem");
        Files.write(trustFile, concat(Files.readAllBytes(directory.resolve("address.pem")),
                Files.readAllBytes(directory.resolve("other.pem"))));

        // The server accepts late, so the frames are handed over while the handshake waits.
        try (LoopbackServer server = new LoopbackServer(forAddress.getServerSocketFactory(), 300, List.of());
             LoopbackServer otherName = new LoopbackServer(forOtherName.getServerSocketFactory(), 0, List.of())) {
            System.clearProperty(TrustStores.PROPERTY);
            RecordingSocketEvents untrusted = recorder();
            SocketTransport.androidConnectSocket("127.0.0.1", server.port(), true);
            Check.eventually(() -> untrusted.has("state 6"), WAIT, "an unknown certificate is refused");
            Check.equal(List.of("state 3", "error -100", "state 6"), untrusted.events(), "refused with error -100");

            System.setProperty(TrustStores.PROPERTY, trustFile.toString());
            RecordingSocketEvents trusted = recorder();
            SocketTransport.androidConnectSocket("127.0.0.1", server.port(), true);
            SocketTransport.androidSendBytes(new byte[] {1, 2});
            SocketTransport.androidSendBytes(new byte[] {3});
            Check.isTrue(!trusted.has("state 4"), "still connecting while the frames were handed over");
            Check.eventually(() -> Arrays.equals(new byte[] {1, 2, 3}, trusted.bytes()), WAIT,
                    "the buffered frames went through TLS in order");
            SocketTransport.androidDisconnectExplicitSocket();
            Check.eventually(() -> trusted.has("state 6"), WAIT, "disconnected");

            RecordingSocketEvents wrongName = recorder();
            SocketTransport.androidConnectSocket("127.0.0.1", otherName.port(), true);
            Check.eventually(() -> wrongName.has("state 6"), WAIT, "a trusted certificate for another name is refused");
            Check.equal(List.of("state 3", "error -100", "state 6"), wrongName.events(), "wrong host name refused");
        } finally {
            System.clearProperty(TrustStores.PROPERTY);
        }
    }

    /** A key pair and certificate for the name; writes NAME.pem and answers a server context. */
    private static SSLContext serverContext(Path directory, String name, String subjectAlternativeName) throws Exception {
        Path keyStore = directory.resolve(name + ".p12");
        keytool("-genkeypair", "-alias", name, "-keyalg", "EC", "-groupname", "secp256r1", "-dname", "CN=" + name,
                "-ext", "san=" + subjectAlternativeName, "-validity", "2", "-keystore", keyStore.toString(),
                "-storetype", "PKCS12", "-storepass", "secret", "-keypass", "secret");
        keytool("-exportcert", "-rfc", "-alias", name, "-keystore", keyStore.toString(), "-storepass", "secret",
                "-file", directory.resolve(name + ".pem").toString());
        KeyStore store = KeyStore.getInstance("PKCS12");
        try (InputStream in = Files.newInputStream(keyStore)) {
            store.load(in, "secret".toCharArray());
        }
        KeyManagerFactory keys = KeyManagerFactory.getInstance(KeyManagerFactory.getDefaultAlgorithm());
        keys.init(store, "secret".toCharArray());
        SSLContext context = SSLContext.getInstance("TLS");
        context.init(keys.getKeyManagers(), null, null);
        return context;
    }

    private static byte[] concat(byte[] first, byte[] second) {
        byte[] both = Arrays.copyOf(first, first.length + second.length);
        System.arraycopy(second, 0, both, first.length, second.length);
        return both;
    }

    private static void keytool(String... arguments) throws IOException, InterruptedException {
        String[] command = new String[arguments.length + 1];
        command[0] = Paths.get(System.getProperty("java.home"), "bin", "keytool").toString();
        System.arraycopy(arguments, 0, command, 1, arguments.length);
        Process process = new ProcessBuilder(command).redirectErrorStream(true).start();
        String output = new String(process.getInputStream().readAllBytes(), java.nio.charset.StandardCharsets.UTF_8);
        Check.isTrue(process.waitFor(60, TimeUnit.SECONDS) && process.exitValue() == 0, "keytool failed: " + output);
    }
}
