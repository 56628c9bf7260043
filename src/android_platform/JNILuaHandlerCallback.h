#pragma once

#include <string>

#include "engine/base/Ref.h"

// Carries a command for the scripts' command handler from the Java side to the engine thread.
class JNILuaHandlerCallback : public engine::Ref {
public:
    JNILuaHandlerCallback(std::string command, std::string data);
    void execute(float dt);

private:
    std::string command_;
    std::string data_;
};
