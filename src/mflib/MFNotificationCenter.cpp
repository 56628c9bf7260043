/*
 * Keeps one list of observers per name and calls them in order, within the call that posts.
 * Handlers may add, remove and post while a list is being walked: additions go to the end, and
 * removals only mark the entry. The counter of running posts decides whether a removal is
 * immediate or deferred, and the end of the last post clears out the marked entries.
 */
#include "mflib/MFNotificationCenter.h"

#include <algorithm>
#include <string_view>

#include "engine/base/Array.h"

MFNotificationCenter* MFNotificationCenter::sharedNotificationCenter() {
    // Created on first use and never deleted, so it can still be reached while other static
    // objects are torn down.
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
    // A null name is looked up as the empty one, just as addToObserverDict stores it, so both
    // share a list.
    return static_cast<engine::Array*>(observers_->objectForKey(std::string_view(name ? name : "")));
}

void MFNotificationCenter::addObserver(engine::Ref* target, SEL_MFNotification selector, const char* name) {
    if (observerExists(target, name)) return;
    addToObserverDict(MFNotificationObserver::create(target, selector, name), name);
}

// Appends without looking for duplicates; that check is made in addObserver, so a direct call can
// register a pair twice.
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
        auto* observer = static_cast<MFNotificationObserver*>(item);
        // Marked entries do not count, so a target removed during a post can register again within
        // it; the new entry is then first called by the next post.
        if (!observer->isRemoved() && observer->getTarget() == target) return true;
    }
    return false;
}

void MFNotificationCenter::removeObserver(engine::Ref* target, const char* name) {
    engine::Array* observers = observersFor(name);
    if (!observers) return;
    for (std::size_t i = 0; i < observers->count(); ++i) {
        auto* observer = static_cast<MFNotificationObserver*>(observers->objectAtIndex(i));
        if (observer->isRemoved() || observer->getTarget() != target) continue;
        if (postsInProgress_ == 0) {
            // Shifts the later entries down, which is harmless as no walk is running and the loop
            // ends here. The list stays in the dictionary even when empty, which the raw pointers
            // in listsWithRemovedObservers_ rely on.
            observers->removeObjectAtIndex(i);
        } else {
            observer->markRemoved();
            if (std::find(listsWithRemovedObservers_.begin(), listsWithRemovedObservers_.end(), observers) ==
                listsWithRemovedObservers_.end()) {
                listsWithRemovedObservers_.push_back(observers);
            }
        }
        return;
    }
}

void MFNotificationCenter::dropRemovedObservers() {
    for (engine::Array* observers : listsWithRemovedObservers_) {
        // Goes backwards, so a removal shifts only entries already checked: taking out index 2 of
        // 5 moves 3 and 4, and the walk goes on at 1.
        for (std::size_t i = observers->count(); i-- > 0;) {
            if (static_cast<MFNotificationObserver*>(observers->objectAtIndex(i))->isRemoved()) {
                observers->removeObjectAtIndex(i);
            }
        }
    }
    listsWithRemovedObservers_.clear();
}

void MFNotificationCenter::postNotification(const char* name) {
    postNotification(name, nullptr);
}

void MFNotificationCenter::postNotification(const char* name, engine::Ref* object) {
    engine::Array* observers = observersFor(name);
    if (!observers || observers->count() == 0) return;
    // Made only when there is a list to walk; all observers of this post get the same object.
    MFNotification* notification = MFNotification::notification(name, object);
    // Observers added by a handler are appended past `count` and wait for the next post;
    // removed ones stay in place, marked, until the outermost post ends.
    struct PostInProgress {
        MFNotificationCenter* center;
        explicit PostInProgress(MFNotificationCenter* c) : center(c) { ++center->postsInProgress_; }
        // Runs on every way out of the post. A post made by a handler brings the counter from 2
        // back to 1 and clears nothing, because the outer walk still uses its indices.
        ~PostInProgress() {
            if (--center->postsInProgress_ == 0 && !center->listsWithRemovedObservers_.empty()) {
                center->dropRemovedObservers();
            }
        }
    } inProgress(this);
    const std::size_t count = observers->count();
    for (std::size_t i = 0; i < count; ++i) {
        auto* observer = static_cast<MFNotificationObserver*>(observers->objectAtIndex(i));
        // Checked just before each call, so an observer removed by an earlier handler of this post
        // is not called; its target may already be gone.
        if (!observer->isRemoved()) observer->performSelector(notification);
    }
}
