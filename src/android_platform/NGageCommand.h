#pragma once

#include <string>

#include "engine/base/Ref.h"

// An engagement command handed to the Java side one scheduler run 0.1 s after it was asked for.
// Each command is its own object, so two asked for in one frame make two calls.
class NGageCommand : public engine::Ref {
public:
    static constexpr float kDelaySeconds = 0.1f;

    static void schedule(const std::string& command);
    void execute(float dt);

private:
    NGageCommand() = default;
    std::string command_;
};

// Engine thread only: the command reaches JNIUtils.androidNGageCommand 0.1 s later.
void androidNGageCommand(const std::string& command);
