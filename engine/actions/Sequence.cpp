/*
 * Plays a list of actions on one timeline, using their cumulative end times to find the one that
 * is due. current_ and currentStarted_ record how far the run has come; update() first finishes
 * the actions that were passed, then steps the current one with its own progress.
 */
#include "engine/actions/Sequence.h"

namespace engine {

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    auto* sequence = new Sequence();
    if (!sequence->initWithActions(actions)) {
        sequence->release();
        return nullptr;
    }
    return static_cast<Sequence*>(sequence->autorelease());
}

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
    return create({first, second});
}

bool Sequence::initWithActions(const std::vector<FiniteTimeAction*>& actions) {
    float total = 0.0f;
    for (FiniteTimeAction* action : actions) {
        if (!action) return false;
        actions_.emplace_back(action);
        total += action->getDuration();
        // Durations 1, 0 and 2 give the ends 1, 1 and 3.
        ends_.push_back(total);
    }
    if (actions_.empty()) return false;
    ActionInterval::initWithDuration(total);
    duration_ = total;  // a sequence of instant actions lasts no time at all
    return true;
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::finishUpTo(std::size_t index) {
    // Brings every action before index to its end, each once.
    while (current_ < index) {
        FiniteTimeAction* action = actions_[current_].get();
        // An action skipped within one frame has not been started yet, and must read its start
        // state before it is brought to its end.
        if (!currentStarted_) action->startWithTarget(target_);
        action->update(1.0f);
        action->stop();
        ++current_;
        currentStarted_ = false;
        if (!target_) return;  // a step stopped the whole sequence
    }
}

void Sequence::update(float t) {
    // The run is already complete, so nothing is performed twice.
    if (current_ >= actions_.size()) return;
    const float now = t * duration_;
    std::size_t index = current_;
    while (index < actions_.size() - 1 && now >= ends_[index]) ++index;
    // The scan above stops at the last action; only full progress finishes that one too.
    if (t >= 1.0f) index = actions_.size();
    finishUpTo(index);
    if (current_ >= actions_.size() || !target_) return;

    FiniteTimeAction* action = actions_[current_].get();
    if (!currentStarted_) {
        action->startWithTarget(target_);
        currentStarted_ = true;
    }
    const float begin = current_ == 0 ? 0.0f : ends_[current_ - 1];
    const float length = action->getDuration();
    // With ends 1 and 3, time 2 gives the second action progress 0.5. An instant action has no
    // length to divide by and gets 1.
    action->update(length > 0.0f ? (now - begin) / length : 1.0f);
}

void Sequence::stop() {
    // Finished actions were stopped in finishUpTo(), so only one still under way is left.
    if (current_ < actions_.size() && currentStarted_) actions_[current_]->stop();
    ActionInterval::stop();
}

Sequence* Sequence::copy() const {
    std::vector<FiniteTimeAction*> copies;
    for (const auto& action : actions_) copies.push_back(action->copy());
    return create(copies);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        FiniteTimeAction* action = (*it)->reverse();
        if (!action) return nullptr;
        reversed.push_back(action);
    }
    return create(reversed);
}

}  // namespace engine
