#pragma once

#include <string>

#include "engine/scene/DialogPanel.h"

// The Java side's dialogs drawn in the desktop host's window, one at a time, on the director's
// notification node over the game. The chosen button goes back to the Java side's
// WindowDialog.answered with the dialog's id; a dialog that cannot be drawn is answered with -1
// at once, so the Java side answers it another way. Engine thread only.
class WindowDialog {
public:
    // Above everything else on the notification node, the script error panel included.
    static constexpr int kZOrder = 200000;

    static void show(int id, const engine::DialogPanel::Content& content);
    // False when no dialog is open or the key chooses none of its buttons.
    static bool pressKey(engine::DialogPanel::Key key);
    static bool isOpen();
    // The open dialog's panel, or null (for tests).
    static engine::DialogPanel* openPanel();
    // Takes the open dialog off the scene unanswered (for tests and teardown).
    static void closeUnanswered();

private:
    static void answered(int id, int buttonIndex);
};
