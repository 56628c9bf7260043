/*
 * Puts one dialog at a time on the director's notification node and tells Java what became of it.
 * The open panel and its id are one shared state: show() sets both and takeOffTheScene() clears
 * both. A choice comes through the panel's callback into answered(), which clears that state
 * before it calls Java.
 */
#include "android_platform/WindowDialog.h"

#include "android_platform/JavaCall.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Director.h"
#include "mflib/MFLog.h"

namespace {

// Allocated once and never deleted, so no static destructor releases a panel at process exit.
engine::RefPtr<engine::DialogPanel>& panel() {
    static auto* open = new engine::RefPtr<engine::DialogPanel>();
    return *open;
}

// -1 while no dialog is open.
int gOpenId = -1;

void tellJava(int id, int buttonIndex) {
    JavaCall::callVoid("com/moorfield/tamarack/WindowDialog", "answered", "(II)V",
                       "Method WindowDialog.answered() does not exist in JNI", id, buttonIndex);
}

void tellJavaShown(int id) {
    JavaCall::callVoid("com/moorfield/tamarack/WindowDialog", "shown", "(I)V",
                       "Method WindowDialog.shown() does not exist in JNI", id);
}

void takeOffTheScene() {
    if (!panel()) return;
    panel()->removeFromParent();
    panel().reset();
    gOpenId = -1;
}

}  // namespace

void WindowDialog::show(int id, const engine::DialogPanel::Content& content) {
    engine::Director* director = engine::Director::getInstance();
    engine::Node* top = director->getNotificationNode();
    if (panel() || !top) {
        MFLog(kLogWarning, __FILE__, __LINE__, "Dialog %d cannot be drawn (%s); it is answered another way", id,
              panel() ? "another one is open" : "nothing to draw it on");
        // Only the new id is turned away; a dialog already open stays as it is.
        tellJava(id, -1);
        return;
    }
    gOpenId = id;
    panel() = engine::DialogPanel::create(content, director->getWinSize(),
                                          [id](int buttonIndex) { answered(id, buttonIndex); });
    top->addChild(panel().get(), kZOrder);
    MFLog(kLogInfo, __FILE__, __LINE__, "Dialog shown in the window: %s", content.title.c_str());
    tellJavaShown(id);
}

void WindowDialog::answered(int id, int buttonIndex) {
    // A repeated or late choice ends here: the first one set gOpenId to -1, and a newer dialog has
    // its own id.
    if (id != gOpenId) return;
    // Done before Java hears the answer, so a show() made during that call finds the place free.
    takeOffTheScene();
    // The log counts buttons from 1, while Java gets the plain index: index 0 is logged as button
    // 1.
    MFLog(kLogInfo, __FILE__, __LINE__, "Dialog answered in the window with button %d", buttonIndex + 1);
    tellJava(id, buttonIndex);
}

bool WindowDialog::pressKey(engine::DialogPanel::Key key) {
    // Held here: answering takes the panel off the scene from under the call.
    engine::RefPtr<engine::DialogPanel> open = panel();
    return open && open->pressKey(key);
}

bool WindowDialog::isOpen() {
    return static_cast<bool>(panel());
}

engine::DialogPanel* WindowDialog::openPanel() {
    return panel().get();
}

void WindowDialog::closeUnanswered() {
    takeOffTheScene();
}
