/*
 * Draws a layer as one rectangle of a single colour, without a texture. All three create() forms
 * end in the initWithColor() that takes a size, which sets the colour, the size and the
 * position-colour program. Colour, opacity and size are read afresh in draw(), so the setters only
 * store values and the change shows at the next draw.
 */
#include "engine/scene/LayerColor.h"

#include <cstdio>

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderCache.h"

namespace engine {

LayerColor* LayerColor::create() {
    auto* layer = new LayerColor();
    layer->init();
    return static_cast<LayerColor*>(layer->autorelease());
}

LayerColor* LayerColor::create(const Color4B& color) {
    auto* layer = new LayerColor();
    layer->initWithColor(color);
    return static_cast<LayerColor*>(layer->autorelease());
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new LayerColor();
    layer->initWithColor(color, width, height);
    return static_cast<LayerColor*>(layer->autorelease());
}

bool LayerColor::init() {
    // The plain form starts with alpha 0, so it shows nothing under normal blending until the
    // opacity is raised.
    return initWithColor(Color4B(0, 0, 0, 0));
}

bool LayerColor::initWithColor(const Color4B& color) {
    const Size win = Director::getInstance()->getWinSize();
    // The window size is read once here; the layer does not follow later changes of the window.
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // The base init sets the size to the whole window, so it has to run before the requested size
    // is set below.
    if (!Layer::init()) return false;
    color_ = Color3B(color.r, color.g, color.b);
    // Alpha is kept apart from the colour, so setColor() leaves the opacity alone and setOpacity()
    // leaves the colour alone.
    opacity_ = color.a;
    setContentSize(Size(width, height));
    setShaderProgram(ShaderCache::getInstance()->programForKey(ShaderCache::kPositionColor));
    return true;
}

std::string LayerColor::description() const {
    char text[48];
    std::snprintf(text, sizeof text, "<LayerColor | Tag = %d>", tag_);
    return text;
}

void LayerColor::draw() {
    Quad quad;
    const Color4B color(color_.r, color_.g, color_.b, opacity_);
    quad.bl.color = quad.br.color = quad.tl.color = quad.tr.color = color;
    // Coordinates start at 0, so only the right and top edges need values. A 100 by 50 layer gets
    // corners (0, 0), (100, 0), (0, 50) and (100, 50) in its own space.
    quad.br.x = quad.tr.x = contentSize_.width;
    quad.tl.y = quad.tr.y = contentSize_.height;
    Renderer::getInstance()->drawQuad(quad, nullptr, getShaderProgram(), blend_);
}

void LayerColor::changeWidth(float width) {
    // The height is passed back unchanged, because the size can only be set as a whole.
    setContentSize(Size(width, contentSize_.height));
}

void LayerColor::changeHeight(float height) {
    setContentSize(Size(contentSize_.width, height));
}

void LayerColor::changeWidthAndHeight(float width, float height) {
    setContentSize(Size(width, height));
}

void LayerColor::setColor(const Color3B& color) {
    color_ = color;
}

void LayerColor::setOpacity(std::uint8_t opacity) {
    opacity_ = opacity;
}

}  // namespace engine
