#pragma once

#include "engine/base/Ref.h"
#include "engine/lua/ScriptFunction.h"

// One answer to an alert dialog: the pressed button (from 0, in the order the buttons were
// given) and the script function waiting for it, or 0.
class AlertResponse : public engine::Ref {
public:
    static AlertResponse* create(int buttonIndex, int luaHandler);  // autoreleased

    int buttonIndex;
    int luaHandler;
    // The waiting function itself, held by the alert's invocation while the answer is handed on.
    const engine::ScriptFunction* scriptFunction = nullptr;

private:
    AlertResponse(int button, int handler) : buttonIndex(button), luaHandler(handler) {}
};
