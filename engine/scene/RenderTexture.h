#pragma once

#include "engine/render/Color.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {

// A texture to draw into: between begin() and end() everything visited lands in the texture
// (a scene point (x, y) on texture pixel (x, y)). Its sprite shows the result and is what the
// node draws.
class RenderTexture : public Node {
public:
    static RenderTexture* create(int width, int height);
    ~RenderTexture() override;
    bool initWithWidthAndHeight(int width, int height);
    std::string description() const override;

    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void end();
    // Clears the texture to a colour at once.
    void clear(float r, float g, float b, float a);

    Sprite* getSprite() const { return sprite_.get(); }
    Texture2D* getTexture() const { return texture_.get(); }
    // The texture's pixels, rows top to bottom as an image is viewed; empty without a context.
    Image newImage();
    bool saveToFile(const std::string& path);

    void visit() override;

private:
    bool ensureFramebuffer();
    void releaseFramebuffer();

    RefPtr<Texture2D> texture_;
    RefPtr<Sprite> sprite_;
    unsigned int framebuffer_ = 0;
    unsigned int depthBuffer_ = 0;
    unsigned int generation_ = 0;
    bool began_ = false;
};

}  // namespace engine
