package com.moorfield.tamarack;

import java.io.ByteArrayOutputStream;
import java.util.ArrayList;
import java.util.List;

/** Records what the socket reports, in order. */
final class RecordingSocketEvents implements SocketTransport.Events {
    private final List<String> events = new ArrayList<>();
    private final ByteArrayOutputStream bytes = new ByteArrayOutputStream();

    @Override
    public synchronized void receivedBytes(byte[] received, int count) {
        bytes.write(received, 0, count);
    }

    @Override
    public synchronized void stateChanged(int state) {
        events.add("state " + state);
    }

    @Override
    public synchronized void error(int code) {
        events.add("error " + code);
    }

    @Override
    public synchronized void reconnected() {
        events.add("reconnected");
    }

    synchronized List<String> events() {
        return new ArrayList<>(events);
    }

    synchronized boolean has(String event) {
        return events.contains(event);
    }

    synchronized long count(String event) {
        return events.stream().filter(event::equals).count();
    }

    synchronized byte[] bytes() {
        return bytes.toByteArray();
    }
}
