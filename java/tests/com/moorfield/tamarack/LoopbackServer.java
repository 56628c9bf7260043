package com.moorfield.tamarack;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.InetAddress;
import java.net.ServerSocket;
import java.net.Socket;
import java.util.ArrayList;
import java.util.List;
import javax.net.ServerSocketFactory;

/**
 * A loopback server for the socket tests. Each accepted connection echoes what it reads,
 * unless the connection's number is listed in dropConnections, which are closed as soon as
 * they have received their first bytes, or unless it closes every connection as soon as it
 * has accepted it (closingAtOnce).
 */
final class LoopbackServer implements AutoCloseable {
    private final ServerSocket listener;
    private final List<Socket> accepted = new ArrayList<>();
    private final ByteArrayOutputStream received = new ByteArrayOutputStream();
    private final long acceptDelayMillis;
    private final List<Integer> dropConnections;
    private final boolean closeAtOnce;
    private int connections;

    LoopbackServer(ServerSocketFactory factory, long acceptDelayMillis, List<Integer> dropConnections) throws IOException {
        this(factory, acceptDelayMillis, dropConnections, false);
    }

    private LoopbackServer(ServerSocketFactory factory, long acceptDelayMillis, List<Integer> dropConnections,
            boolean closeAtOnce) throws IOException {
        this.listener = factory.createServerSocket(0, 50, InetAddress.getLoopbackAddress());
        this.acceptDelayMillis = acceptDelayMillis;
        this.dropConnections = dropConnections;
        this.closeAtOnce = closeAtOnce;
        Thread acceptor = new Thread(this::acceptLoop, "test-server");
        acceptor.setDaemon(true);
        acceptor.start();
    }

    static LoopbackServer echo() throws IOException {
        return new LoopbackServer(ServerSocketFactory.getDefault(), 0, List.of());
    }

    /** A peer that takes every connection and closes it at once, before anything is read. */
    static LoopbackServer closingAtOnce() throws IOException {
        return new LoopbackServer(ServerSocketFactory.getDefault(), 0, List.of(), true);
    }

    int port() {
        return listener.getLocalPort();
    }

    synchronized int connections() {
        return connections;
    }

    synchronized byte[] received() {
        return received.toByteArray();
    }

    /** Stops listening, so reconnecting fails from now on. */
    void stopListening() throws IOException {
        listener.close();
    }

    @Override
    public void close() throws IOException {
        listener.close();
        synchronized (this) {
            for (Socket socket : accepted) socket.close();
        }
    }

    private void acceptLoop() {
        try {
            while (true) {
                if (acceptDelayMillis > 0) Thread.sleep(acceptDelayMillis);
                Socket socket = listener.accept();
                int number;
                synchronized (this) {
                    number = ++connections;
                    if (closeAtOnce) {
                        socket.close();
                        continue;
                    }
                    accepted.add(socket);
                }
                Thread serve = new Thread(() -> serve(socket, dropConnections.contains(number)), "test-serve");
                serve.setDaemon(true);
                serve.start();
            }
        } catch (IOException | InterruptedException e) {
            // Closed.
        }
    }

    private void serve(Socket socket, boolean drop) {
        byte[] buffer = new byte[4096];
        try (Socket s = socket) {
            InputStream in = s.getInputStream();
            OutputStream out = s.getOutputStream();
            for (int n; (n = in.read(buffer)) >= 0; ) {
                synchronized (this) {
                    received.write(buffer, 0, n);
                }
                if (drop) return;
                out.write(buffer, 0, n);
                out.flush();
            }
        } catch (IOException e) {
            // The client went away.
        }
    }
}
