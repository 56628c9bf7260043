#pragma once

#include <string>

#include "engine/render/Color.h"
#include "engine/render/Texture2D.h"
#include "engine/render/Vertex.h"
#include "engine/scene/Node.h"
#include "engine/scene/RGBAProtocol.h"

namespace engine {

class SpriteFrame;

// A textured rectangle: a texture, the rectangle of it shown (texture pixels, y down), flips,
// colour and opacity (colour multiplied by opacity for the premultiplied textures), the
// blend function and the colours of the four vertices.
class Sprite : public Node, public RGBAProtocol {
public:
    enum Corner { kBottomLeft = 0, kBottomRight = 1, kTopLeft = 2, kTopRight = 3 };

    static Sprite* create();
    // Null when the image cannot be loaded.
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);

    Sprite();
    bool init() override;
    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithFile(const std::string& file, const Rect& rect);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithSpriteFrameName(const std::string& name);
    std::string description() const override;

    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_.get(); }
    // Shows the rectangle; the content size becomes its size.
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }
    virtual void setDisplayFrame(SpriteFrame* frame);
    bool isFrameDisplayed(SpriteFrame* frame) const;

    void setFlipX(bool flip);
    void setFlipY(bool flip);
    bool isFlipX() const { return flipX_; }
    bool isFlipY() const { return flipY_; }

    void setColor(const Color3B& color) override;
    const Color3B& getColor() const override { return color_; }
    void setOpacity(std::uint8_t opacity) override;
    std::uint8_t getOpacity() const override { return opacity_; }
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return opacityModifyRGB_; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }
    const BlendFunc& getBlendFunc() const { return blend_; }

    // One corner's colour; colour and opacity changes set all four again.
    Color4B getVertexColor(int corner) const;
    void setVertexColor(int corner, const Color4B& color);
    const Quad& getQuad() const { return quad_; }

    void draw() override;

protected:
    void updateColor();
    void updateTextureCoords();
    void updateQuadPositions();

    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rectRotated_ = false;
    Point offsetPosition_;
    Point unflippedOffset_;
    Quad quad_;
    bool flipX_ = false;
    bool flipY_ = false;
    Color3B color_;
    std::uint8_t opacity_ = 255;
    bool opacityModifyRGB_ = true;
    BlendFunc blend_;
};

}  // namespace engine
