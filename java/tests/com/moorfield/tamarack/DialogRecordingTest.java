package com.moorfield.tamarack;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

public final class DialogRecordingTest {
    private DialogRecordingTest() {}

    /** Draws nothing; the dialog counts as shown once the test says the core drew it. */
    private static final class Undrawn implements WindowDialog.Drawing {
        volatile int lastId = -1;

        @Override
        public void show(int id, String title, String message, String firstButton, String secondButton) {
            lastId = id;
        }

        @Override
        public boolean pressKey(int code) {
            return true;
        }
    }

    private static EventScript.Event touch(EventScript.Kind kind, int id) {
        return new EventScript.Event(1, kind, id, 448, 392);
    }

    // A replay draws no dialogs: the taps and keys that answered one in the recorded session
    // must not reach its game, and only the recorded answer plays.
    public static void testARecordingLeavesOutTheInputThatWentToADialog() throws Exception {
        Path directory = Check.temporaryDirectory("dialog-recording");
        Path file = directory.resolve("session.rec");
        Undrawn drawing = new Undrawn();
        WindowDialog.setDrawing(drawing);
        WindowDialog.setEnabled(true);
        SessionRecorder recorder = SessionRecorder.start(file);
        try {
            // Touch 1 began on the game before the dialog was drawn: its end is the game's too.
            recorder.hostEvent(1, touch(EventScript.Kind.TOUCH_BEGAN, 1));
            Check.isTrue(WindowDialog.offer("Facebook", "Sign in?", "Sign in", "Cancel", i -> { }, () -> { }), "offered");
            WindowDialog.shown(drawing.lastId);
            recorder.hostEvent(2, touch(EventScript.Kind.TOUCH_BEGAN, 2));
            recorder.hostEvent(2, touch(EventScript.Kind.TOUCH_ENDED, 1));
            recorder.hostEvent(3, touch(EventScript.Kind.TOUCH_ENDED, 2));
            recorder.hostEvent(3, new EventScript.Event(3, EventScript.Kind.BACK, 0, 0, 0));
            recorder.windowKey("escape", "");
            WindowDialog.answered(drawing.lastId, 1);
            recorder.hostEvent(4, touch(EventScript.Kind.TOUCH_BEGAN, 3));
        } finally {
            recorder.sessionEnds(5);
            SessionTap.install(null);
            AlertPresenter.setSink(tamarack::onAlertComplete);
            SocialSignIn.setIdentityService(SocialSignIn.LOCAL_SERVICE);
            HttpManager.setRequestTap(HttpManager.NETWORK);
            WindowDialog.setEnabled(false);
            WindowDialog.setDrawing(null);
        }
        RecordingFormat.Recording recording = RecordingReader.read(Files.readAllBytes(file), "session.rec");
        List<String> kept = new ArrayList<>();
        for (RecordingFormat.Record record : recording.records) {
            kept.add(record.frame + " " + (record.kind == RecordingFormat.Kind.HOST_EVENT
                    ? new RecordingFormat.Reader(record.payload).text() : record.kind.toString()));
        }
        Check.equal(List.of("1 touch_began 1 448.0 392.0", "2 touch_ended 1 448.0 392.0", "4 touch_began 3 448.0 392.0"), kept,
                "the game's input kept, the dialog's left out");
    }
}
