#include "android_platform/JNIDialogRequest.h"

#include <utility>

#include "android_platform/WindowDialog.h"

JNIDialogRequest::JNIDialogRequest(int id, engine::DialogPanel::Content content)
    : id_(id), content_(std::move(content)) {}

void JNIDialogRequest::execute(float) {
    // Handed to the frame's pool before the work: work that throws still lets the command go.
    autorelease();
    WindowDialog::show(id_, content_);
}
