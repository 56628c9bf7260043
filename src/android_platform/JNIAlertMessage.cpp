#include "android_platform/JNIAlertMessage.h"

#include "mflib/MFAlertViewManager.h"

void JNIAlertMessage::execute(float) {
    // Handed to the frame's pool before the work: work that throws still lets the command go.
    autorelease();
    MFAlertViewManager::sharedManager()->onAlertViewDidDismiss(buttonIndex, callbackId);
}
