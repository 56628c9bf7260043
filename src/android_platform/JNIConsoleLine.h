#pragma once

#include <string>

#include "engine/base/Ref.h"

// Carries one line typed at the desktop host's script console to the engine thread, runs it
// there between frames and hands what it gave back to the Java side to print.
class JNIConsoleLine : public engine::Ref {
public:
    explicit JNIConsoleLine(std::string line);
    void execute(float dt);

private:
    std::string line_;
};
