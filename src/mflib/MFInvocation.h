#pragma once

#include "engine/base/Ref.h"

// A stored callback: target (not retained), member function, and a retained user-info object
// that whoever fires the invocation reads directly.
class MFInvocation : public engine::Ref {
public:
    static MFInvocation* createInvocation(engine::Ref* target, engine::SEL_CallFuncO selector,
                                          engine::Ref* userInfo);  // autoreleased
    ~MFInvocation() override;

    // Calls the target with `argument` (not with the user info); nothing without a target.
    void performSelector(engine::Ref* argument);
    engine::Ref* getTarget() const { return target_; }

    engine::Ref* userInfo;

private:
    MFInvocation(engine::Ref* target, engine::SEL_CallFuncO selector, engine::Ref* info);
    engine::Ref* target_;
    engine::SEL_CallFuncO selector_;
};
