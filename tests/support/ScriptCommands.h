#pragma once

#include <string>
#include <vector>

// Registers a script command handler that keeps every text it receives, and script request
// callbacks that do the same, so tests read what the scripts were told.
class ScriptCommands {
public:
    ScriptCommands();   // registers the command handler
    ~ScriptCommands();  // gives the bridge back the handler it had before
    ScriptCommands(const ScriptCommands&) = delete;
    ScriptCommands& operator=(const ScriptCommands&) = delete;

    // The texts received since the last call, in order.
    std::vector<std::string> take();
    // A script function (by handler id) that records its argument under `name`.
    static int makeCallback(const std::string& name);
    static std::vector<std::string> callbackArguments(const std::string& name);
    // Runs `code` in the scripts' state; false when it fails.
    static bool run(const std::string& code);
    static int stackTop();

private:
    int previousHandler_;
};
