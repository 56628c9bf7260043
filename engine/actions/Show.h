#pragma once

#include "engine/actions/ActionInstant.h"

namespace engine {

// Makes the target visible; its reverse is Hide.
class Show : public ActionInstant {
public:
    static Show* create();
    void update(float t) override;
    Show* copy() const override;
    ActionInstant* reverse() const override;
};

}  // namespace engine
