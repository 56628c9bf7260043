#pragma once

#include "engine/base/Dictionary.h"
#include "mflib/MFNotification.h"
#include "mflib/MFNotificationObserver.h"

// The process-wide synchronous bus of named notifications; engine thread only.
class MFNotificationCenter : public engine::Ref {
public:
    static MFNotificationCenter* sharedNotificationCenter();

    // The first registration of a (target, name) pair stands; later ones are ignored.
    void addObserver(engine::Ref* target, SEL_MFNotification selector, const char* name);
    void removeObserver(engine::Ref* target, const char* name);
    bool observerExists(engine::Ref* target, const char* name);
    void addToObserverDict(MFNotificationObserver* observer, const char* name);

    void postNotification(const char* name);
    void postNotification(const char* name, engine::Ref* object);

private:
    MFNotificationCenter();
    ~MFNotificationCenter() override;
    engine::Array* observersFor(const char* name) const;

    engine::Dictionary* observers_;
};
