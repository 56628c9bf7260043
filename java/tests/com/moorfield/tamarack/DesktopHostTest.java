package com.moorfield.tamarack;

import java.io.ByteArrayInputStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;

public final class DesktopHostTest {
    private DesktopHostTest() {}

    public static void testOptionsAndTheirErrors() {
        HostOptions defaults = HostOptions.parse(new String[0]);
        Check.equal(1136, defaults.width, "default width");
        Check.equal(640, defaults.height, "default height");
        Check.equal(-1L, defaults.frames, "no frame limit by default");
        Check.equal(AlertPresenter.Policy.FIRST, defaults.alertPolicy, "first button by default");

        HostOptions given = HostOptions.parse(new String[] {"--size", "1024x768", "--frames", "5", "--debug-key",
            "protoretry=1", "--debug-key", "url=a=b", "--log-level", "7", "--alert-policy", "stdin", "--window",
            "--web-service", "http://127.0.0.1:8080", "--social-user", "sam", "--sign-in-answer", "decline"});
        Check.equal(1024, given.width, "width");
        Check.equal(768, given.height, "height");
        Check.equal(5L, given.frames, "frames");
        Check.equal("1", given.debugKeys.get("protoretry"), "debug key");
        Check.equal("a=b", given.debugKeys.get("url"), "a debug value holding '='");
        Check.equal(7, given.logLevel, "log level");
        Check.equal(AlertPresenter.Policy.STDIN, given.alertPolicy, "alert policy");
        Check.isTrue(given.window, "window");
        Check.equal("sam", given.socialUser, "social test user");
        Check.equal("decline", given.signInAnswer, "sign-in answer");
        Check.equal(null, defaults.debugKeys.get("autoplay"), "the keys wait for the window's choice");

        String[][] bad = {
            {"--size", "1024"}, {"--size", "0x10"}, {"--frames", "-1"}, {"--frames"}, {"--log-level", "9"},
            {"--debug-key", "=x"}, {"--alert-policy", "third"}, {"--web-service", "file:///etc/passwd"}, {"--bogus"},
            {"--sign-in-answer", "maybe"}, {"--window", "--headless"},
        };
        for (String[] args : bad) {
            try {
                HostOptions.parse(args);
                throw new AssertionError("accepted " + String.join(" ", args));
            } catch (IllegalArgumentException expected) {
                Check.isTrue(!expected.getMessage().isEmpty(), "a message for " + String.join(" ", args));
            }
        }
    }

    public static void testWatchTurnsOnTheScriptAuthorsToolsButNeverInAReplay() {
        HostOptions plain = HostOptions.parse(new String[0]);
        Check.equal(null, plain.debugKeys.get("watch"), "a normal run does not reload");
        Check.equal(null, plain.debugKeys.get("script_errors"), "a normal run shows no error panel");
        HostOptions watching = HostOptions.parse(new String[] {"--watch"});
        Check.equal("on", watching.debugKeys.get("watch"), "--watch reloads");
        Check.equal("on", watching.debugKeys.get("script_errors"), "--watch shows script errors");

        try {
            HostOptions.parse(new String[] {"--replay", "session.rec", "--watch"});
            throw new AssertionError("--watch accepted with --replay");
        } catch (IllegalArgumentException expected) {
            Check.isTrue(expected.getMessage().contains("--watch"), "the message names --watch");
        }
        HostOptions replay = HostOptions.parse(new String[] {"--replay", "session.rec"});
        replay.debugKeys.put("watch", "on");  // as a recording made with --watch gives it
        replay.refuseReloadingInAReplay();
        Check.equal("off", replay.debugKeys.get("watch"), "a replay runs the recorded scripts");
    }

    public static void testEventScriptOrdersByFrameAndNamesBadLines() {
        EventScript script = EventScript.parse(String.join("\n",
                "# taps", "3 touch_began 0 10 20.5", "3 touch_ended 0 10 20.5", "", "1 pause", "2 resume",
                "10 back", "5 touch_moved 1 -1 2", "6 text hello  table 1", "6 backspace", "6 return",
                "7 screenshot shots/table.png"), "events.txt");
        List<String> seen = new ArrayList<>();
        for (long frame = 1; frame <= 10; frame++) {
            for (EventScript.Event event : script.eventsFor(frame)) {
                seen.add(frame + ":" + event.kind + (event.kind.name().startsWith("TOUCH")
                        ? "(" + event.id + "," + event.x + "," + event.y + ")"
                        : event.kind == EventScript.Kind.TEXT || event.kind == EventScript.Kind.SCREENSHOT
                                ? "(" + event.text + ")" : ""));
            }
        }
        Check.equal(List.of("1:PAUSE", "2:RESUME", "3:TOUCH_BEGAN(0,10.0,20.5)", "3:TOUCH_ENDED(0,10.0,20.5)",
                "5:TOUCH_MOVED(1,-1.0,2.0)", "6:TEXT(hello  table 1)", "6:BACKSPACE", "6:RETURN", "7:SCREENSHOT(shots/table.png)", "10:BACK"), seen, "events by frame, file order within one");

        String[][] bad = {{"x back", ":1:"}, {"1 jump", ":1:"}, {"1 back\n2 touch_began 0 1", ":2:"},
            {"1 back now", ":1:"}, {"1 touch_ended a 1 2", ":1:"}, {"-3 back", ":1:"}, {"1 touch_moved 0 NaN 1", ":1:"},
            {"1 text", ":1:"}, {"1 return now", ":1:"}, {"1 screenshot", ":1:"},
            {"1 screenshot a.png b.png", ":1:"}};
        for (String[] c : bad) {
            try {
                EventScript.parse(c[0], "events.txt");
                throw new AssertionError("accepted " + c[0]);
            } catch (IllegalArgumentException expected) {
                Check.isTrue(expected.getMessage().startsWith("events.txt" + c[1]), "line named: " + expected.getMessage());
            }
        }
    }

    public static void testAlertPoliciesAnswerWithTheRightButton() {
        System.setProperty("tamarack.uiDelayMs", "10");
        List<String> answers = new ArrayList<>();
        AlertPresenter.setSink((callbackId, button) -> {
            synchronized (answers) {
                answers.add(callbackId + ":" + button);
            }
        });
        Object[][] cases = {
            {AlertPresenter.Policy.FIRST, "Cancel", "1000:0"},
            {AlertPresenter.Policy.SECOND, "Update", "1001:1"},
            {AlertPresenter.Policy.SECOND, "", "1002:0"},
        };
        int callbackId = 1000;
        for (Object[] c : cases) {
            AlertPresenter.setPolicy((AlertPresenter.Policy) c[0]);
            AlertPresenter.show("Title", "Message", "OK", (String) c[1], callbackId++);
            Check.eventually(() -> answersContain(answers, (String) c[2]), 5000, "answer " + c[2]);
        }

        // The console: a line that names no button is asked again; the end of input means the first.
        System.setIn(new ByteArrayInputStream("3\n2\n".getBytes(StandardCharsets.UTF_8)));
        AlertPresenter.setPolicy(AlertPresenter.Policy.STDIN);
        AlertPresenter.show("Update?", "A new version", "No", "Update", 2000);
        Check.eventually(() -> answersContain(answers, "2000:1"), 5000, "typed answer 2");
        AlertPresenter.show("Again", "At the end of input", "OK", "Cancel", 2001);
        Check.eventually(() -> answersContain(answers, "2001:0"), 5000, "first button at the end of input");
        synchronized (answers) {
            Check.equal(5, answers.size(), "one answer per alert");
        }
    }

    private static boolean answersContain(List<String> answers, String answer) {
        synchronized (answers) {
            return answers.contains(answer);
        }
    }
}
