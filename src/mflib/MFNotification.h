#pragma once

#include <string>

#include "engine/base/Ref.h"

// One posted event: a name and an optional engine object (retained).
class MFNotification : public engine::Ref {
public:
    static MFNotification* notification(const char* name, engine::Ref* object);  // autoreleased
    ~MFNotification() override;

    virtual const char* getNotificationID();
    virtual engine::Ref* getUserInfo();

private:
    MFNotification(const char* name, engine::Ref* object);
    std::string name_;
    engine::Ref* userInfo_;
};

using SEL_MFNotification = void (engine::Ref::*)(MFNotification*);
#define notification_selector(_SELECTOR) static_cast<SEL_MFNotification>(&_SELECTOR)
