#pragma once

#include "engine/actions/ScaleTo.h"

namespace engine {

// Multiplies the target's scale by a factor over the duration.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float factor);
    static ScaleBy* create(float duration, float factorX, float factorY);
    void startWithTarget(Node* target) override;
    ScaleBy* copy() const override;
    ScaleBy* reverse() const override;
};

}  // namespace engine
