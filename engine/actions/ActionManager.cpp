/*
 * Keeps one entry per target, holding the actions that run on it, and steps them from update().
 * entries_ owns the entries and sets the stepping order, while byTarget_ finds an entry by its
 * node. During a pass, removal only empties slots or marks entries, so the pointers and indices
 * held by the loops stay usable. compact() sweeps them out when the pass ends, or at once when a
 * removal happens outside a pass.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

namespace engine {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    removeAllActions();
}

// A null or unknown target gives null. So does one whose entry is marked removed, which lets
// addAction() start a fresh entry for that node in the middle of a pass.
ActionManager::Entry* ActionManager::entryFor(const Node* target) const {
    const auto it = byTarget_.find(target);
    return it == byTarget_.end() || it->second->removed ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Entry* entry = entryFor(target);
    if (!entry) {
        auto made = std::make_unique<Entry>();
        made->target = target;
        // The argument counts only for a new entry; a target that already has one keeps its
        // present pause state.
        made->paused = paused;
        entry = made.get();
        byTarget_[target] = entry;  // replaces a removed entry still waiting for compaction
        entries_.push_back(std::move(made));
    }
    entry->actions.emplace_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeActionAt(Entry* entry, std::size_t index) {
    // Holds the action until this function returns, so its destructor cannot run while the slot
    // and the lists are being changed.
    RefPtr<Action> keep = entry->actions[index];
    entry->actions[index].reset();
    needsCompact_ = true;
    if (!updating_) compact();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Entry* entry = entryFor(action->getOriginalTarget());
    if (!entry) return;
    for (std::size_t i = 0; i < entry->actions.size(); ++i) {
        if (entry->actions[i].get() == action) {
            removeActionAt(entry, i);
            return;
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Entry* entry = entryFor(target);
    if (!entry) return;
    for (std::size_t i = 0; i < entry->actions.size(); ++i) {
        if (entry->actions[i] && entry->actions[i]->getTag() == tag) {
            removeActionAt(entry, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Entry* entry = entryFor(target);
    if (!entry) return;
    // Swapped out so that the actions are dropped on return, after the entry is marked and any
    // compaction is over.
    std::vector<RefPtr<Action>> dropped;
    dropped.swap(entry->actions);
    entry->removed = true;
    needsCompact_ = true;
    if (!updating_) compact();
}

void ActionManager::removeAllActions() {
    for (auto& entry : entries_) entry->removed = true;
    needsCompact_ = true;
    if (!updating_) compact();
}

Action* ActionManager::getActionByTag(int tag, Node* target) const {
    Entry* entry = entryFor(target);
    if (!entry) return nullptr;
    for (const auto& action : entry->actions) {
        if (action && action->getTag() == tag) return action.get();
    }
    return nullptr;
}

unsigned int ActionManager::numberOfRunningActionsInTarget(Node* target) const {
    Entry* entry = entryFor(target);
    if (!entry) return 0;
    return static_cast<unsigned int>(
        std::count_if(entry->actions.begin(), entry->actions.end(), [](const RefPtr<Action>& a) { return bool(a); }));
}

void ActionManager::pauseTarget(Node* target) {
    if (Entry* entry = entryFor(target)) entry->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Entry* entry = entryFor(target)) entry->paused = false;
}

void ActionManager::update(float dt) {
    updating_ = true;
    // Entries added during the pass lie beyond count and wait for the next update. The inner loop
    // reads its size afresh, so an action added to the entry being stepped still runs in this
    // pass.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry* entry = entries_[i].get();
        if (entry->removed || entry->paused) continue;
        for (std::size_t j = 0; j < entry->actions.size(); ++j) {
            RefPtr<Action> action = entry->actions[j];
            if (!action) continue;
            action->step(dt);
            if (entry->removed) break;
            // The step may have emptied this slot, so it is compared before stop(), and again
            // afterwards because stop() may remove the action too.
            if (j < entry->actions.size() && entry->actions[j].get() == action.get() && action->isDone()) {
                action->stop();
                if (j < entry->actions.size() && entry->actions[j].get() == action.get()) {
                    entry->actions[j].reset();
                    needsCompact_ = true;
                }
            }
        }
    }
    updating_ = false;
    compact();
}

void ActionManager::compact() {
    if (!needsCompact_ || updating_) return;
    needsCompact_ = false;
    std::vector<RefPtr<Node>> released;
    for (auto& entry : entries_) {
        auto& actions = entry->actions;
        actions.erase(std::remove_if(actions.begin(), actions.end(), [](const RefPtr<Action>& a) { return !a; }),
                      actions.end());
        if (actions.empty()) entry->removed = true;
    }
    std::vector<std::unique_ptr<Entry>> kept;
    kept.reserve(entries_.size());
    for (auto& entry : entries_) {
        if (entry->removed) {
            auto it = byTarget_.find(entry->target.get());
            // The map may already point to a newer entry for the same node, and that mapping must
            // survive.
            if (it != byTarget_.end() && it->second == entry.get()) byTarget_.erase(it);
            released.push_back(std::move(entry->target));
            // The actions go before the target: they may hold references of their own.
            entry->actions.clear();
        } else {
            kept.push_back(std::move(entry));
        }
    }
    entries_.swap(kept);
    kept.clear();
    // Released last: a node's destructor may come back here.
    released.clear();
}

}  // namespace engine
