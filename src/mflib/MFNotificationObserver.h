#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "mflib/MFNotification.h"

// One registration on the bus: target (not retained), member function and name.
class MFNotificationObserver : public engine::Ref {
public:
    static MFNotificationObserver* create(engine::Ref* target, SEL_MFNotification selector,
                                          const char* name);  // autoreleased

    virtual engine::Ref* getTarget();
    virtual SEL_MFNotification getSelector();
    const char* getNotificationID() const { return name_.c_str(); }
    void performSelector(MFNotification* notification);
    // Removed from the bus while a post was walking its list; it leaves the list after the post.
    bool isRemoved() const { return removed_; }
    void markRemoved() { removed_ = true; }

private:
    MFNotificationObserver(engine::Ref* target, SEL_MFNotification selector, const char* name);
    engine::Ref* target_;
    SEL_MFNotification selector_;
    std::string name_;
    bool removed_ = false;
};
