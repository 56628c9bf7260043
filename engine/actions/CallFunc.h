#pragma once

#include <functional>

#include "engine/actions/ActionInstant.h"
#include "engine/base/RefPtr.h"

namespace engine {

// Calls a member function of a target object (retained while the action lives), or a
// function, when it runs.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(Ref* target, SEL_CallFunc selector);
    static CallFunc* create(std::function<void()> function);
    // Calls a script function (a handler id) with no arguments.
    static CallFunc* createWithScriptHandler(int handler);
    void update(float t) override;
    virtual void execute();
    CallFunc* copy() const override;

protected:
    RefPtr<Ref> selectorTarget_;
    SEL_CallFunc selector_ = nullptr;
    std::function<void()> function_;
};

}  // namespace engine
