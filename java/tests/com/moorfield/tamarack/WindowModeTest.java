package com.moorfield.tamarack;

import java.util.ArrayList;
import java.util.List;

public final class WindowModeTest {
    private WindowModeTest() {}

    public static void testTheModeFollowsTheOptionsAndTheDisplay() {
        // args, DISPLAY, whether it answers, window expected, the reason's text
        Object[][] cases = {
            {new String[0], ":5", true, true, "the display :5 answers: opening a window"},
            {new String[] {"--window"}, ":5", true, true, "--window: the display :5 answers: opening a window"},
            {new String[0], null, true, false, "no display: running headless"},
            {new String[] {"--window"}, "", true, false, "no display: running headless"},
            {new String[0], ":5", false, false, "the display :5 does not answer: running headless"},
            {new String[] {"--headless"}, ":5", true, false, "--headless: running headless"},
        };
        for (Object[] c : cases) {
            String[] args = (String[]) c[0];
            List<String> asked = new ArrayList<>();
            boolean answers = (Boolean) c[2];
            WindowMode mode = WindowMode.choose(HostOptions.parse(args), (String) c[1], display -> {
                asked.add(display);
                return answers;
            });
            String what = String.join(" ", args) + " with DISPLAY=" + c[1];
            Check.equal(c[3], mode.window, "window for " + what);
            Check.isTrue(mode.reason.startsWith((String) c[4]), "reason for " + what + ": " + mode.reason);
            Check.isTrue(!List.of(args).contains("--headless") || asked.isEmpty(), "--headless asks no display");
        }
    }

    public static void testAWindowLeavesThePlayToThePersonAndShowsScriptErrors() {
        HostOptions open = HostOptions.parse(new String[0]);
        open.applyWindowMode(true);
        Check.equal("off", open.debugKeys.get("autoplay"), "a window leaves the play to the person");
        Check.equal("on", open.debugKeys.get("script_errors"), "a window shows script errors");

        HostOptions headless = HostOptions.parse(new String[] {"--window"});
        headless.applyWindowMode(false);
        Check.equal(null, headless.debugKeys.get("autoplay"), "without a window the demo plays by itself");
        Check.equal(null, headless.debugKeys.get("script_errors"), "without a window no error panel");

        HostOptions given = HostOptions.parse(new String[] {"--debug-key", "autoplay=on", "--debug-key",
            "script_errors=off"});
        given.applyWindowMode(true);
        Check.equal("on", given.debugKeys.get("autoplay"), "the caller's autoplay key stands");
        Check.equal("off", given.debugKeys.get("script_errors"), "the caller's script_errors key stands");

        HostOptions replay = HostOptions.parse(new String[] {"--replay", "session.rec"});
        replay.applyWindowMode(true);
        Check.isTrue(replay.debugKeys.isEmpty(), "a replay keeps the recorded keys: " + replay.debugKeys);
    }

    /** Draws nothing: notes what the host asked of the core. */
    private static final class NotedDrawing implements WindowDialog.Drawing {
        final List<String> shown = new ArrayList<>();
        final List<Integer> keys = new ArrayList<>();

        @Override
        public synchronized void show(int id, String title, String message, String firstButton, String secondButton) {
            shown.add(id + ":" + title + ":" + firstButton + ":" + secondButton);
        }

        @Override
        public synchronized boolean pressKey(int code) {
            keys.add(code);
            return true;
        }

        synchronized int idOf(int index) {
            return Integer.parseInt(shown.get(index).split(":")[0]);
        }
    }

    public static void testDialogsGoToTheWindowOneAtATimeAndAreAnsweredOnce() {
        NotedDrawing drawing = new NotedDrawing();
        WindowDialog.setDrawing(drawing);
        WindowDialog.setEnabled(true);
        List<String> answers = new ArrayList<>();
        try {
            Check.isTrue(WindowDialog.offer("First", "m", "OK", "Cancel", i -> note(answers, "first:" + i),
                    () -> note(answers, "first:otherwise")), "taken by the window");
            Check.isTrue(WindowDialog.offer("Second", "m", "OK", null, i -> note(answers, "second:" + i),
                    () -> note(answers, "second:otherwise")), "queued behind the first");
            Check.equal(1, drawing.shown.size(), "one dialog at a time: " + drawing.shown);
            int first = drawing.idOf(0);
            Check.isTrue(!WindowDialog.takeKey("text", "1"), "keys stay the game's until the core drew it");

            WindowDialog.shown(first);
            Check.isTrue(WindowDialog.takeKey("text", "x"), "a shown dialog takes every key");
            Check.isTrue(WindowDialog.takeKey("escape", ""), "Escape");
            Check.equal(List.of(WindowDialog.KEY_ESCAPE), drawing.keys, "only the keys that answer reach the core");
            Check.isTrue(WindowDialog.takeBackKey(), "the back key cancels a shown dialog");

            WindowDialog.answered(first, 1);
            WindowDialog.answered(first, 0);  // a second answer of the same dialog is stale
            Check.eventually(() -> contains(answers, "first:1"), 5000, "the first dialog's answer");
            Check.equal(2, drawing.shown.size(), "the next dialog follows the answer: " + drawing.shown);
            Check.equal("Second:OK:", drawing.shown.get(1).substring(drawing.shown.get(1).indexOf(':') + 1),
                    "no second button");
            Check.isTrue(!WindowDialog.isShown(), "not shown before the core says so");

            // The core could not draw it: the host answers it another way.
            WindowDialog.answered(drawing.idOf(1), -1);
            Check.isTrue(contains(answers, "second:otherwise"), "answered another way");
            synchronized (answers) {
                Check.equal(List.of("first:1", "second:otherwise"), answers, "each dialog answered once");
            }

            WindowDialog.setEnabled(false);
            Check.isTrue(!WindowDialog.offer("Off", "m", "OK", "", i -> { }, () -> { }), "headless: the policy answers");
        } finally {
            WindowDialog.setEnabled(false);
            WindowDialog.setDrawing(null);
        }
    }

    public static void testWithoutTheCoreTheAlertIsAnsweredByThePolicy() {
        System.setProperty("tamarack.uiDelayMs", "10");
        List<String> answers = new ArrayList<>();
        AlertPresenter.setSink((callbackId, button) -> note(answers, callbackId + ":" + button));
        AlertPresenter.setPolicy(AlertPresenter.Policy.SECOND);
        WindowDialog.setEnabled(true);
        try {
            // No library is loaded here, so the window cannot draw the dialog.
            AlertPresenter.show("Title", "Message", "OK", "Cancel", 77);
            Check.eventually(() -> contains(answers, "77:1"), 5000, "the policy answered");
        } finally {
            WindowDialog.setEnabled(false);
            AlertPresenter.setPolicy(AlertPresenter.Policy.FIRST);
            AlertPresenter.setSink(tamarack::onAlertComplete);
        }
    }

    private static void note(List<String> answers, String answer) {
        synchronized (answers) {
            answers.add(answer);
        }
    }

    private static boolean contains(List<String> answers, String answer) {
        synchronized (answers) {
            return answers.contains(answer);
        }
    }
}
