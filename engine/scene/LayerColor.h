/*
 * Keeps a layer's fill as an RGB colour and a separate opacity, each with its own setter and
 * getter, although creation takes both together as one four-channel colour. The blend function can
 * be replaced at run time and starts as straight alpha.
 */
#pragma once

#include "engine/render/Color.h"
#include "engine/scene/Layer.h"
#include "engine/scene/RGBAProtocol.h"

namespace engine {

// A layer filled with one colour (with opacity), drawn with the position-colour program.
class LayerColor : public Layer, public RGBAProtocol {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    virtual bool initWithColor(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color);
    std::string description() const override;

    void draw() override;
    void changeWidth(float width);
    void changeHeight(float height);
    void changeWidthAndHeight(float width, float height);

    void setColor(const Color3B& color) override;
    const Color3B& getColor() const override { return color_; }
    void setOpacity(std::uint8_t opacity) override;
    std::uint8_t getOpacity() const override { return opacity_; }
    // Requests to scale the RGB values by opacity are ignored and the getter stays false, because
    // the default blend expects unscaled colour.
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() const override { return false; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

private:
    Color3B color_;
    std::uint8_t opacity_ = 255;
    // Colours are not premultiplied, so straight alpha blending by default.
    BlendFunc blend_ = BlendFunc::straightAlpha();
};

}  // namespace engine
