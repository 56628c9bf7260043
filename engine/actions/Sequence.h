#pragma once

#include <initializer_list>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/base/RefPtr.h"

namespace engine {

// Runs actions one after the other; its duration is the sum of theirs. Every action is
// started, brought to its end and stopped exactly once per run, even when one frame's time
// step covers several of them.
class Sequence : public ActionInterval {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second);
    bool initWithActions(const std::vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Sequence* copy() const override;
    // Null when one of the actions has no reverse.
    Sequence* reverse() const override;

private:
    void finishUpTo(std::size_t index);

    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<float> ends_;  // cumulative end times
    std::size_t current_ = 0;
    bool currentStarted_ = false;
};

}  // namespace engine
