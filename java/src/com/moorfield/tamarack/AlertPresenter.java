package com.moorfield.tamarack;

import java.util.Locale;

/**
 * Shows alerts on standard output and answers them: in the host's window when one is open
 * (the player clicks a button there), else by the chosen policy: always the first button,
 * always the second (the first when there is only one), or the player's choice read from
 * standard input. Buttons count from 0 in the order given.
 */
final class AlertPresenter {
    enum Policy { FIRST, SECOND, STDIN }

    /** Where the answer goes: the core's alert entry point outside tests. */
    interface AnswerSink {
        void answer(int callbackId, int buttonIndex);
    }

    private static volatile Policy policy = Policy.FIRST;
    private static volatile AnswerSink sink = tamarack::onAlertComplete;

    private AlertPresenter() {}

    static Policy parsePolicy(String text) {
        switch (text == null ? "" : text.toLowerCase(Locale.ROOT)) {
            case "first": return Policy.FIRST;
            case "second": return Policy.SECOND;
            case "stdin": return Policy.STDIN;
            default: throw new IllegalArgumentException("alert policy must be first, second or stdin: " + text);
        }
    }

    static void setPolicy(Policy newPolicy) {
        policy = newPolicy;
    }

    static void setSink(AnswerSink newSink) {
        sink = newSink;
    }

    static void show(String title, String message, String button1, String button2, int callbackId) {
        ask(title, message, button1, button2, -1, index -> answer(callbackId, index));
    }

    /**
     * Shows a dialog of the Java side itself; its answer (the button index) goes to `answer`.
     * A `forcedIndex` of 0 or more answers with that button whatever the policy.
     */
    static void ask(String title, String message, String button1, String button2, int forcedIndex,
                    java.util.function.IntConsumer answer) {
        boolean hasSecond = button2 != null && !button2.isEmpty();
        StringBuilder text = new StringBuilder();
        text.append("[alert] ").append(title).append('\n');
        text.append("[alert] ").append(message).append('\n');
        text.append("[alert] [1] ").append(button1);
        if (hasSecond) text.append("   [2] ").append(button2);
        System.out.println(text);
        System.out.flush();
        if (forcedIndex >= 0) {
            int index = hasSecond ? Math.min(forcedIndex, 1) : 0;
            DesktopUi.later(() -> announceAndAnswer(index, answer));
            return;
        }
        if (WindowDialog.offer(title, message, button1, hasSecond ? button2 : "",
                index -> announceAndAnswer(index, answer), () -> answerByPolicy(hasSecond, answer))) {
            System.out.println("[alert] answer it in the window");
            System.out.flush();
            return;
        }
        answerByPolicy(hasSecond, answer);
    }

    private static void answerByPolicy(boolean hasSecond, java.util.function.IntConsumer answer) {
        Policy current = policy;
        if (current == Policy.STDIN) {
            askConsole(hasSecond, answer);
        } else {
            int index = current == Policy.SECOND && hasSecond ? 1 : 0;
            DesktopUi.later(() -> announceAndAnswer(index, answer));
        }
    }

    /** The button index for a typed answer ("1" or "2"), or -1 when it names no button. */
    static int buttonForLine(String line, boolean hasSecond) {
        String choice = line.trim();
        if (choice.equals("1")) return 0;
        if (choice.equals("2") && hasSecond) return 1;
        return -1;
    }

    private static void askConsole(boolean hasSecond, java.util.function.IntConsumer answer) {
        System.out.println(hasSecond ? "[alert] choose 1 or 2:" : "[alert] press 1:");
        System.out.flush();
        ConsoleInput.ask(line -> {
            if (line == null) {
                // End of input: the dialog is dismissed with its first button.
                announceAndAnswer(0, answer);
                return;
            }
            int index = buttonForLine(line, hasSecond);
            if (index < 0) {
                askConsole(hasSecond, answer);
            } else {
                announceAndAnswer(index, answer);
            }
        });
    }

    private static void announceAndAnswer(int buttonIndex, java.util.function.IntConsumer answer) {
        System.out.println("[alert] answered with button " + (buttonIndex + 1));
        System.out.flush();
        answer.accept(buttonIndex);
    }

    private static void answer(int callbackId, int buttonIndex) {
        try {
            sink.answer(callbackId, buttonIndex);
        } catch (LinkageError e) {
            MFLog.error("The alert answer could not reach the core: " + e);
        }
    }
}
