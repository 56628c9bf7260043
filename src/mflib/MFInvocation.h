#pragma once

#include "engine/base/Ref.h"
#include "engine/lua/ScriptFunction.h"

// A stored callback: target (not retained), member function, and a retained user-info object
// that whoever fires the invocation reads directly.
class MFInvocation : public engine::Ref {
public:
    static MFInvocation* createInvocation(engine::Ref* target, engine::SEL_CallFuncO selector,
                                          engine::Ref* userInfo);  // autoreleased
    // An invocation for a script waiting for an answer: the user info is the function's handler
    // id as decimal text, and the invocation holds the function until it goes itself.
    static MFInvocation* createScriptInvocation(engine::Ref* target, engine::SEL_CallFuncO selector,
                                                engine::ScriptFunction function);  // autoreleased
    ~MFInvocation() override;

    // Calls the target with `argument` (not with the user info); nothing without a target.
    void performSelector(engine::Ref* argument);
    engine::Ref* getTarget() const { return target_; }
    const engine::ScriptFunction& scriptFunction() const { return scriptFunction_; }

    engine::Ref* userInfo;

private:
    MFInvocation(engine::Ref* target, engine::SEL_CallFuncO selector, engine::Ref* info);
    engine::Ref* target_;
    engine::SEL_CallFuncO selector_;
    engine::ScriptFunction scriptFunction_;
};
