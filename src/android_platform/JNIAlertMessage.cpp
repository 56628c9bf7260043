/*
 * Hands the dialog's button and callback id to the alert manager, then autoreleases the message.
 */
#include "android_platform/JNIAlertMessage.h"

#include "mflib/MFAlertViewManager.h"

void JNIAlertMessage::execute(float) {
    MFAlertViewManager::sharedManager()->onAlertViewDidDismiss(buttonIndex, callbackId);
    autorelease();
}
