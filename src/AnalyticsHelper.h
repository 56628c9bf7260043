#pragma once

#include "engine/base/Ref.h"

// Reports the first run after installation to the event log, once.
class AnalyticsHelper : public engine::Ref {
public:
    static AnalyticsHelper* sharedManager();

    static bool isNewInstall();
    // Called at every start; only the first run on a device sends the install event.
    static void trackRunOnce();

private:
    AnalyticsHelper() = default;
};
