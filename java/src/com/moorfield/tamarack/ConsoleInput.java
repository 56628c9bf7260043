package com.moorfield.tamarack;

import java.io.BufferedReader;
import java.io.IOException;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.util.ArrayDeque;
import java.util.function.Consumer;

/**
 * The one reader of standard input. A line goes to the oldest waiting question (an alert that
 * asks the console for its answer); with none waiting it goes to the host's key handler.
 * At the end of input every waiting question gets null.
 */
final class ConsoleInput {
    private static final ArrayDeque<Consumer<String>> questions = new ArrayDeque<>();
    private static Consumer<String> keyHandler = line -> {};
    private static boolean started;
    private static boolean ended;

    private ConsoleInput() {}

    static synchronized void setKeyHandler(Consumer<String> handler) {
        keyHandler = handler;
        start();
    }

    /** The next line goes to the answer (null at the end of input). */
    static void ask(Consumer<String> answer) {
        boolean atEnd;
        synchronized (ConsoleInput.class) {
            atEnd = ended;
            if (!atEnd) questions.addLast(answer);
            start();
        }
        if (atEnd) answer.accept(null);
    }

    private static void start() {
        if (started) return;
        started = true;
        Thread reader = new Thread(ConsoleInput::readLines, "tamarack-console");
        reader.setDaemon(true);
        reader.start();
    }

    private static void readLines() {
        BufferedReader in = new BufferedReader(new InputStreamReader(System.in, StandardCharsets.UTF_8));
        try {
            for (String line; (line = in.readLine()) != null; ) dispatch(line);
        } catch (IOException e) {
            MFLog.warn("Standard input failed: " + e.getMessage());
        }
        ArrayDeque<Consumer<String>> unanswered;
        synchronized (ConsoleInput.class) {
            ended = true;
            unanswered = new ArrayDeque<>(questions);
            questions.clear();
        }
        for (Consumer<String> answer : unanswered) answer.accept(null);
    }

    private static void dispatch(String line) {
        Consumer<String> target;
        synchronized (ConsoleInput.class) {
            target = questions.isEmpty() ? keyHandler : questions.removeFirst();
        }
        target.accept(line);
    }
}
