#include "mflib/MFNotificationCenter.h"

#include <vector>

#include "engine/base/Array.h"
#include "engine/base/RefPtr.h"

MFNotificationCenter* MFNotificationCenter::sharedNotificationCenter() {
    static MFNotificationCenter* center = new MFNotificationCenter();
    return center;
}

MFNotificationCenter::MFNotificationCenter() : observers_(engine::Dictionary::create()) {
    observers_->retain();
}

MFNotificationCenter::~MFNotificationCenter() {
    observers_->release();
}

engine::Array* MFNotificationCenter::observersFor(const char* name) const {
    return static_cast<engine::Array*>(observers_->objectForKey(std::string(name ? name : "")));
}

void MFNotificationCenter::addObserver(engine::Ref* target, SEL_MFNotification selector, const char* name) {
    if (observerExists(target, name)) return;
    addToObserverDict(MFNotificationObserver::create(target, selector, name), name);
}

void MFNotificationCenter::addToObserverDict(MFNotificationObserver* observer, const char* name) {
    engine::Array* observers = observersFor(name);
    if (!observers) {
        observers = engine::Array::create();
        observers_->setObject(observers, std::string(name ? name : ""));
    }
    observers->addObject(observer);
}

bool MFNotificationCenter::observerExists(engine::Ref* target, const char* name) {
    engine::Array* observers = observersFor(name);
    if (!observers) return false;
    // The list holds only this name's observers.
    for (engine::Ref* item : *observers) {
        if (static_cast<MFNotificationObserver*>(item)->getTarget() == target) return true;
    }
    return false;
}

void MFNotificationCenter::removeObserver(engine::Ref* target, const char* name) {
    engine::Array* observers = observersFor(name);
    if (!observers) return;
    for (std::size_t i = 0; i < observers->count(); ++i) {
        if (static_cast<MFNotificationObserver*>(observers->objectAtIndex(i))->getTarget() == target) {
            observers->removeObjectAtIndex(i);
            return;
        }
    }
}

void MFNotificationCenter::postNotification(const char* name) {
    postNotification(name, nullptr);
}

void MFNotificationCenter::postNotification(const char* name, engine::Ref* object) {
    engine::Array* observers = observersFor(name);
    if (!observers || observers->count() == 0) return;
    MFNotification* notification = MFNotification::notification(name, object);
    // A handler may register or remove observers of this very name: walk a retained snapshot
    // taken when the post starts (observers added meanwhile wait for the next post), and skip
    // the ones removed meanwhile, whose targets may be gone.
    std::vector<engine::RefPtr<MFNotificationObserver>> snapshot;
    snapshot.reserve(observers->count());
    for (engine::Ref* item : *observers) snapshot.emplace_back(static_cast<MFNotificationObserver*>(item));
    for (auto& observer : snapshot) {
        if (observers->containsObject(observer.get())) observer->performSelector(notification);
    }
}
