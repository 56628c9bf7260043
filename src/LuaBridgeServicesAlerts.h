#pragma once

#include "engine/lua/ToluaFunctionType.h"

// The scripts' class table `MFAlertViewManager`: class functions that show an alert through the
// one alert manager. Engine thread only.
class LuaBridgeServicesAlerts {
public:
    static void alertView(const char* title, const char* message, const char* button);
    // The pressed button goes to the script function (0: to nobody).
    static void alertView(const char* title, const char* message, const char* button1, const char* button2,
                          LUA_FUNCTION handler);
};
