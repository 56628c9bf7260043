#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/render/Geometry.h"

namespace engine {

// Moves the target to a position over the duration.
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Point& position);
    bool initWithDuration(float duration, const Point& position);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveTo* copy() const override;

private:
    Point end_;
    Point start_;
};

}  // namespace engine
