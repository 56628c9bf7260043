#pragma once

#include <cstdint>

#include "engine/render/Color.h"

namespace engine {

// What colour and fade actions need of a node.
class RGBAProtocol {
public:
    virtual ~RGBAProtocol() = default;
    virtual void setColor(const Color3B& color) = 0;
    virtual const Color3B& getColor() const = 0;
    virtual void setOpacity(std::uint8_t opacity) = 0;
    virtual std::uint8_t getOpacity() const = 0;
    // When set, colour is multiplied by opacity (premultiplied textures).
    virtual void setOpacityModifyRGB(bool modify) = 0;
    virtual bool isOpacityModifyRGB() const = 0;
};

}  // namespace engine
