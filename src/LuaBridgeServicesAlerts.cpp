/*
 * Passes a script's alert request on to the shared alert manager, turning null texts into empty
 * strings on the way.
 */
#include "LuaBridgeServicesAlerts.h"

#include "mflib/MFAlertViewManager.h"

namespace {

const char* textOf(const char* text) {
    return text ? text : "";
}

}  // namespace

void LuaBridgeServicesAlerts::alertView(const char* title, const char* message, const char* button) {
    MFAlertViewManager::sharedManager()->alertView(textOf(title), textOf(message), textOf(button));
}

void LuaBridgeServicesAlerts::alertView(const char* title, const char* message, const char* button1,
                                        const char* button2, LUA_FUNCTION handler) {
    // The script handler travels as a plain integer, so 0 reaches the manager unchanged.
    MFAlertViewManager::sharedManager()->alertView(textOf(title), textOf(message), textOf(button1), textOf(button2),
                                                   static_cast<int>(handler));
}
