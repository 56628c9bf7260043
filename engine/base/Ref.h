#pragma once

namespace engine {

// Base of every reference-counted engine object. A new object holds one reference,
// owned by its creator; autorelease() hands that reference to the frame's pool.
class Ref {
public:
    Ref();
    virtual ~Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();
    void release();
    Ref* autorelease();
    unsigned int getReferenceCount() const { return referenceCount_; }

private:
    unsigned int referenceCount_ = 1;
};

// Member functions of engine objects, called by the scheduler, the bus and callbacks.
// Derived classes pass theirs through the casting macros below.
using SEL_SCHEDULE = void (Ref::*)(float);
using SEL_CallFuncO = void (Ref::*)(Ref*);
using SEL_CallFunc = void (Ref::*)();

}  // namespace engine

#define schedule_selector(_SELECTOR) static_cast<engine::SEL_SCHEDULE>(&_SELECTOR)
#define callfuncO_selector(_SELECTOR) static_cast<engine::SEL_CallFuncO>(&_SELECTOR)
#define callfunc_selector(_SELECTOR) static_cast<engine::SEL_CallFunc>(&_SELECTOR)
