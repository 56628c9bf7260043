package com.moorfield.tamarack;

/**
 * The game connection the core asks for: TCP, or TLS with certificate and host-name checks.
 * One connection at a time; a new connect replaces the old one without reports from it.
 * Bytes handed over while connecting are written, in order, once the connection is up.
 */
public final class SocketTransport {
    static final int ERROR_SOCKET = -100;
    /** Frames handed over while the connection was being re-established were not sent. */
    static final int ERROR_FRAMES_DROPPED = -101;

    /** What the connection reports; the core's entry points outside tests. */
    interface Events {
        /** The first count bytes of the array; valid only during the call, which copies what it keeps. */
        void receivedBytes(byte[] bytes, int count);

        void stateChanged(int state);

        void error(int code);

        void reconnected();
    }

    static final Events NATIVE_EVENTS = new Events() {
        @Override
        public void receivedBytes(byte[] bytes, int count) {
            onAndroidReceiveBytes(bytes, count);
        }

        @Override
        public void stateChanged(int state) {
            onAndroidSocketChangeState(state);
        }

        @Override
        public void error(int code) {
            onAndroidSocketError(code);
        }

        @Override
        public void reconnected() {
            onAndroidSocketReconnect();
        }
    };

    private static Events events = NATIVE_EVENTS;
    private static SocketConnection current;
    // Explicitly disconnected and perhaps still writing its last frames; its reports belong to
    // the core's old connection, so a new connect silences them.
    private static SocketConnection closing;
    // A replayed session: the recording answers for the server, so nothing is opened or sent.
    private static volatile boolean offline;

    private SocketTransport() {}

    static synchronized void setEvents(Events newEvents) {
        events = newEvents;
    }

    static void setOffline(boolean replaying) {
        offline = replaying;
    }

    public static void androidConnectSocket(String host, int port, boolean isSSL) {
        if (offline) {
            MFLog.info("SocketTransport replaying: no connection to " + host + ":" + port);
            return;
        }
        SocketConnection replaced;
        SocketConnection stillClosing;
        SocketConnection created;
        synchronized (SocketTransport.class) {
            replaced = current;
            stillClosing = closing;
            closing = null;
            created = new SocketConnection(host, port, isSSL, events);
            current = created;
        }
        if (replaced != null) replaced.abandon();
        if (stillClosing != null) stillClosing.silence();
        MFLog.info("SocketTransport connecting to " + host + ":" + port + (isSSL ? " (TLS)" : ""));
        created.start();
    }

    /** Queues one frame; never blocks the calling (engine) thread. */
    public static void androidSendBytes(byte[] bytes) {
        if (offline) return;
        SocketConnection connection;
        synchronized (SocketTransport.class) {
            connection = current;
        }
        if (bytes == null) return;
        if (connection == null) {
            MFLog.warn("SocketTransport has no connection; dropped " + bytes.length + " bytes");
            return;
        }
        connection.send(bytes.clone());
    }

    public static void androidDisconnectExplicitSocket() {
        if (offline) return;
        SocketConnection connection;
        synchronized (SocketTransport.class) {
            connection = current;
            current = null;
            if (connection != null) closing = connection;
        }
        if (connection != null) connection.disconnect();
    }

    /** The core's session on the current connection was confirmed: its join was answered. */
    public static void androidSocketSessionConfirmed() {
        if (offline) return;
        SocketConnection connection;
        synchronized (SocketTransport.class) {
            connection = current;
        }
        if (connection != null) connection.sessionConfirmed();
    }

    // Marshalled entry points of the core: may be called from any thread.
    public static native void onAndroidReceiveBytes(byte[] bytes, int count);

    public static native void onAndroidSocketReconnect();

    public static native void onAndroidSocketError(int code);

    public static native void onAndroidSocketChangeState(int state);
}
