#include "mflib/MFInvocation.h"

#include <utility>

#include "mflib/MFString.h"

MFInvocation* MFInvocation::createInvocation(engine::Ref* target, engine::SEL_CallFuncO selector, engine::Ref* info) {
    auto* invocation = new MFInvocation(target, selector, info);
    invocation->autorelease();
    return invocation;
}

MFInvocation* MFInvocation::createScriptInvocation(engine::Ref* target, engine::SEL_CallFuncO selector,
                                                   engine::ScriptFunction function) {
    MFInvocation* invocation = createInvocation(target, selector, MFString::stringWithSInt32(function.handler()));
    invocation->scriptFunction_ = std::move(function);
    return invocation;
}

MFInvocation::MFInvocation(engine::Ref* target, engine::SEL_CallFuncO selector, engine::Ref* info)
    : userInfo(info), target_(target), selector_(selector) {
    // The field is public, so code that replaces it must keep the retain count balanced itself.
    if (userInfo) userInfo->retain();
}

MFInvocation::~MFInvocation() {
    if (userInfo) {
        userInfo->release();
        userInfo = nullptr;
    }
}

void MFInvocation::performSelector(engine::Ref* argument) {
    // A null selector is ignored, just like a null target.
    if (target_ && selector_) (target_->*selector_)(argument);
}
