#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/render/Geometry.h"

namespace engine {

// Moves the target by a distance over the duration.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Point& delta);
    bool initWithDuration(float duration, const Point& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    MoveBy* copy() const override;
    MoveBy* reverse() const override;

protected:
    Point delta_;
    Point start_;
};

}  // namespace engine
