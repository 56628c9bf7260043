#pragma once

#include "engine/base/Ref.h"
#include "engine/lua/ScriptFunction.h"

namespace engine {

// A script function (handler id) registered for touches, with how it wants them: one at a
// time or as a set, at which dispatcher priority, and whether a claimed touch stops there.
class TouchScriptHandlerEntry : public Ref {
public:
    static TouchScriptHandlerEntry* create(int handler, bool isMultiTouches, int priority, bool swallowsTouches);
    // The entry owns its handler: the function goes with it.
    ~TouchScriptHandlerEntry() override;

    int getHandler() const { return handler_.handler(); }
    bool isMultiTouches() const { return multiTouches_; }
    int getPriority() const { return priority_; }
    bool getSwallowsTouches() const { return swallowsTouches_; }

private:
    TouchScriptHandlerEntry(int handler, bool isMultiTouches, int priority, bool swallowsTouches)
        : handler_(handler), multiTouches_(isMultiTouches), priority_(priority), swallowsTouches_(swallowsTouches) {}

    ScriptFunction handler_;
    bool multiTouches_;
    int priority_;
    bool swallowsTouches_;
};

}  // namespace engine
