#pragma once

#include <string>

#include "engine/base/Ref.h"

// Carries a notification posted by the Java side to the engine thread, where execute() posts it
// on the bus (with the object text as a string object when it is not empty).
class JNINotifMessage : public engine::Ref {
public:
    JNINotifMessage(std::string name, std::string objectText);
    void execute(float dt);

private:
    std::string name_;
    std::string objectText_;
};
