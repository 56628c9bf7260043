#pragma once

#include "engine/base/Ref.h"

// Opens the sign-in dialog of the social network one scheduler run after it was created, so the
// frame that asked for it is drawn first.
class FacebookLogin : public engine::Ref {
public:
    static constexpr float kDelaySeconds = 0.1f;

    // Schedules one run of execute() after the delay; the object gives itself up when it ran.
    static void schedule();
    void execute(float dt);
};
