#pragma once

#include <string>

#include "mflib/MFHttpClientManager.h"

// One HTTP completion carried from the Java thread that reported it to the engine thread, where
// the registry is looked up and the client finished.
class MFHttpClientCompletion : public engine::Ref {
public:
    // Created with one reference, which execute() gives up.
    MFHttpClientCompletion(int requestID, int err, int responseCode, int responseLength, std::string response,
                           MFHttpClientManager::HeaderList headers);

    // Hands itself to the engine thread; any thread.
    void post();
    void execute(float dt);

private:
    int requestID_;
    int err_;
    int responseCode_;
    int responseLength_;
    std::string response_;
    MFHttpClientManager::HeaderList headers_;
};
