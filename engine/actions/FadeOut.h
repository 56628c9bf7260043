#pragma once

#include "engine/actions/FadeTo.h"

namespace engine {

// Fades to fully transparent; its reverse is FadeIn.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* copy() const override;
    FadeTo* reverse() const override;
};

}  // namespace engine
