#pragma once

#include "engine/actions/FadeTo.h"

namespace engine {

// Fades from the current opacity to fully opaque; its reverse is FadeOut.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* copy() const override;
    FadeTo* reverse() const override;
};

}  // namespace engine
