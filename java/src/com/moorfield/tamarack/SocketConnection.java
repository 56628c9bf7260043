package com.moorfield.tamarack;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.InetSocketAddress;
import java.net.Socket;
import java.util.concurrent.LinkedBlockingQueue;
import javax.net.ssl.SSLParameters;
import javax.net.ssl.SSLSocket;

/**
 * One connection asked for by the core. Its connection thread connects, then writes the queued
 * frames in order; its reader thread hands received bytes over in arrival order. A drop of an
 * established connection is reconnected with bounded back-off; an explicit disconnect writes
 * what was queued before it, closes, and stops any reconnecting. The back-off and the count of
 * attempts start afresh only once the core confirms the session on a connection (its join was
 * answered): a peer that accepts and drops at once uses up the attempts instead of being
 * reconnected for ever.
 */
final class SocketConnection {
    private static final byte[] CLOSE = new byte[0];
    private static final byte[] LOST = new byte[0];
    private static final int READ_BUFFER = 16 * 1024;

    private final String host;
    private final int port;
    private final boolean tls;
    private final SocketTransport.Events events;
    private final LinkedBlockingQueue<byte[]> outgoing = new LinkedBlockingQueue<>();
    private final Object lock = new Object();
    private Thread connectionThread;
    private Socket socket;      // the socket being opened or in use
    private boolean closing;    // explicit disconnect asked for
    private boolean abandoned;  // replaced or finished: reports nothing more
    private boolean silenced;   // closing while a newer connection is in use: reports nothing more
    private boolean loggedMissingCore;
    private long nextReconnectDelay = Settings.reconnectDelayMillis();
    private int unconfirmedAttempts;  // reconnects since the core last confirmed a session

    SocketConnection(String host, int port, boolean tls, SocketTransport.Events events) {
        this.host = host;
        this.port = port;
        this.tls = tls;
        this.events = events;
    }

    void start() {
        report(() -> events.stateChanged(NetworkState.CONNECTING_TO_SERVER));
        connectionThread = new Thread(this::run, "tamarack-socket-" + host + ":" + port);
        connectionThread.setDaemon(true);
        connectionThread.start();
    }

    void send(byte[] frame) {
        synchronized (lock) {
            if (closing || abandoned) return;
            outgoing.add(frame);
        }
    }

    /** Explicit disconnect: reports disconnecting now and disconnected once closed. */
    void disconnect() {
        synchronized (lock) {
            if (closing || abandoned) return;
            closing = true;
        }
        report(() -> events.stateChanged(NetworkState.DISCONNECTING));
        outgoing.add(CLOSE);
        connectionThread.interrupt();  // ends a back-off wait; a write in progress goes on
        Socket opening;
        synchronized (lock) {
            opening = socket == null || socket.isConnected() ? null : socket;
        }
        closeQuietly(opening);  // ends a connect still under way
        // A peer that stops reading must not keep the connection open for ever.
        Thread guard = new Thread(() -> {
            try {
                Thread.sleep(Settings.closeGraceMillis());
            } catch (InterruptedException ignored) {
                return;
            }
            Socket stuck;
            synchronized (lock) {
                stuck = socket;
            }
            closeQuietly(stuck);
        }, "tamarack-socket-close");
        guard.setDaemon(true);
        guard.start();
    }

    /** The core's join on the connection in use was answered: the next drop starts the back-off afresh. */
    void sessionConfirmed() {
        synchronized (lock) {
            // A late confirmation of a connection already lost says nothing of the next one.
            if (socket == null || !socket.isConnected()) return;
            nextReconnectDelay = Settings.reconnectDelayMillis();
            unconfirmedAttempts = 0;
        }
    }

    /** A newer connection was asked for: an explicit disconnect goes on, but unreported. */
    void silence() {
        synchronized (lock) {
            silenced = true;
        }
    }

    /** Replaced by a newer connection: closes without reporting anything. */
    void abandon() {
        Socket open;
        synchronized (lock) {
            abandoned = true;
            open = socket;
        }
        outgoing.add(CLOSE);
        connectionThread.interrupt();
        closeQuietly(open);
    }

    private void run() {
        Socket connected = open();
        if (connected == null) {
            if (!isClosing()) MFLog.warn("SocketTransport could not connect to " + host + ":" + port);
            finish(!isClosing());
            return;
        }
        report(() -> events.stateChanged(NetworkState.CONNECTED));
        startReader(connected);
        while (true) {
            byte[] frame = nextFrame();
            if (frame == CLOSE) break;
            if (frame == LOST) {
                connected = reconnect();
                if (connected == null) {
                    finish(!isClosing());
                    return;
                }
                continue;
            }
            if (!write(connected, frame)) lost(connected);
        }
        finish(false);
    }

    /** The next frame or marker; a disconnect queues CLOSE behind the frames handed over before it. */
    private byte[] nextFrame() {
        while (true) {
            try {
                return outgoing.take();
            } catch (InterruptedException e) {
                // The interrupt is for a back-off wait; here the queue's own CLOSE ends the loop.
            }
        }
    }

    private boolean write(Socket connected, byte[] frame) {
        try {
            OutputStream out = connected.getOutputStream();
            out.write(frame);
            out.flush();
            return true;
        } catch (IOException e) {
            return false;
        }
    }

    /** Called by either thread when the connection in use breaks. */
    private void lost(Socket broken) {
        synchronized (lock) {
            if (closing || abandoned || socket != broken) return;
            socket = null;
        }
        closeQuietly(broken);
        MFLog.warn("SocketTransport lost the connection to " + host + ":" + port + "; reconnecting");
        outgoing.add(LOST);
    }

    private Socket reconnect() {
        report(() -> events.stateChanged(NetworkState.CONNECTING_TO_SERVER));
        for (long delay; (delay = nextAttemptDelay()) >= 0; ) {
            try {
                Thread.sleep(delay);
            } catch (InterruptedException e) {
                if (isClosing()) return null;
            }
            if (isClosing()) return null;
            Socket connected = open();
            if (connected == null) continue;
            // Frames queued since the drop belonged to the broken session: written now they
            // would come before the core's new join, and an action would meet a table that has
            // moved on. They are dropped, and the core hears of it after the reconnect, so the
            // player is told rather than left waiting for an action that never left.
            int dropped = dropQueuedFrames();
            if (dropped > 0) MFLog.warn("SocketTransport dropped " + dropped + " frames queued while reconnecting");
            MFLog.info("SocketTransport reconnected to " + host + ":" + port);
            report(() -> events.stateChanged(NetworkState.CONNECTED));
            report(events::reconnected);
            if (dropped > 0) report(() -> events.error(SocketTransport.ERROR_FRAMES_DROPPED));
            startReader(connected);
            return connected;
        }
        MFLog.warn("SocketTransport gave up reconnecting to " + host + ":" + port);
        return null;
    }

    /** The wait before the next attempt, doubling each time; -1 once the attempts are used up. */
    private long nextAttemptDelay() {
        synchronized (lock) {
            if (unconfirmedAttempts >= Settings.reconnectAttempts()) return -1;
            unconfirmedAttempts++;
            long delay = nextReconnectDelay;
            nextReconnectDelay = Math.min(delay * 2, Settings.MAX_RECONNECT_DELAY_MS);
            return delay;
        }
    }

    private int dropQueuedFrames() {
        int dropped = 0;
        synchronized (lock) {
            for (byte[] frame; (frame = outgoing.peek()) != null && frame != CLOSE; dropped++) outgoing.poll();
        }
        return dropped;
    }

    /** Opens the socket (and the TLS session); null when that fails or a disconnect came first. */
    private Socket open() {
        Socket plain = new Socket();
        synchronized (lock) {
            if (closing || abandoned) return null;
            socket = plain;
        }
        try {
            plain.setTcpNoDelay(true);
            plain.connect(new InetSocketAddress(host, port), Settings.connectTimeoutMillis());
            Socket ready = tls ? startTls(plain) : plain;
            synchronized (lock) {
                if (closing || abandoned) {
                    closeQuietly(ready);
                    return null;
                }
                socket = ready;
            }
            return ready;
        } catch (IOException | java.security.GeneralSecurityException | RuntimeException e) {
            if (!isClosing()) MFLog.warn("SocketTransport connect to " + host + ":" + port + " failed: " + e.getMessage());
            closeQuietly(plain);
            synchronized (lock) {
                if (socket == plain) socket = null;
            }
            return null;
        }
    }

    private Socket startTls(Socket plain) throws IOException, java.security.GeneralSecurityException {
        SSLSocket secure = (SSLSocket) TrustStores.context().getSocketFactory().createSocket(plain, host, port, true);
        SSLParameters parameters = secure.getSSLParameters();
        parameters.setEndpointIdentificationAlgorithm("HTTPS");
        secure.setSSLParameters(parameters);
        secure.setSoTimeout(Settings.connectTimeoutMillis());
        secure.startHandshake();
        secure.setSoTimeout(0);
        return secure;
    }

    private void startReader(Socket connected) {
        Thread reader = new Thread(() -> read(connected), "tamarack-socket-reader");
        reader.setDaemon(true);
        reader.start();
    }

    private void read(Socket connected) {
        byte[] buffer = new byte[READ_BUFFER];
        try {
            InputStream in = connected.getInputStream();
            for (int count; (count = in.read(buffer)) >= 0; ) {
                if (count == 0) continue;
                synchronized (lock) {
                    if (socket != connected) return;  // bytes of a connection given up
                }
                // Reported synchronously and copied out by the receiver, so the read buffer
                // itself is handed over rather than a copy of it.
                final int received = count;
                report(() -> events.receivedBytes(buffer, received));
            }
        } catch (IOException e) {
            // A broken connection, handled below like the end of the stream.
        }
        lost(connected);
    }

    /** The end of this connection: error -100 first when it failed, then disconnected. */
    private void finish(boolean failed) {
        Socket open;
        synchronized (lock) {
            open = socket;
            socket = null;
        }
        closeQuietly(open);
        if (failed) report(() -> events.error(SocketTransport.ERROR_SOCKET));
        report(() -> events.stateChanged(NetworkState.DISCONNECTED));
        synchronized (lock) {
            abandoned = true;
        }
    }

    private boolean isClosing() {
        synchronized (lock) {
            return closing || abandoned;
        }
    }

    /** Reports one event unless the connection was replaced; reports never interleave. */
    private void report(Runnable event) {
        synchronized (lock) {
            if (abandoned || silenced) return;
            try {
                event.run();
            } catch (LinkageError e) {
                if (!loggedMissingCore) MFLog.error("SocketTransport cannot reach the core: " + e);
                loggedMissingCore = true;
            }
        }
    }

    private static void closeQuietly(Socket socket) {
        if (socket == null) return;
        try {
            socket.close();
        } catch (IOException ignored) {
            // Closing is all that is wanted.
        }
    }

    /** Timings, adjustable by system properties. */
    static final class Settings {
        static final long MAX_RECONNECT_DELAY_MS = 8000;

        private Settings() {}

        static int connectTimeoutMillis() {
            return Integer.getInteger("tamarack.socket.connectTimeoutMs", 10000);
        }

        static int reconnectAttempts() {
            return Integer.getInteger("tamarack.socket.reconnectAttempts", 5);
        }

        static long reconnectDelayMillis() {
            return Long.getLong("tamarack.socket.reconnectDelayMs", 500L);
        }

        static long closeGraceMillis() {
            return Long.getLong("tamarack.socket.closeGraceMs", 2000L);
        }
    }
}
