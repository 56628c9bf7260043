#pragma once

#include <vector>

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
    // Takes the observers marked as removed during posts out of their lists.
    void dropRemovedObservers();

    engine::Dictionary* observers_;
    // Posts under way (handlers post too): while there are any, removal only marks observers,
    // so the walks' indices stay valid and no observer is freed under a walk.
    int postsInProgress_ = 0;
    std::vector<engine::Array*> listsWithRemovedObservers_;
};
