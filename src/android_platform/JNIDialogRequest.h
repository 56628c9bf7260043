#pragma once

#include "engine/base/Ref.h"
#include "engine/scene/DialogPanel.h"

// Carries one of the Java side's dialogs to the engine thread, which draws it in the window.
class JNIDialogRequest : public engine::Ref {
public:
    JNIDialogRequest(int id, engine::DialogPanel::Content content);
    void execute(float dt);

private:
    int id_;
    engine::DialogPanel::Content content_;
};
