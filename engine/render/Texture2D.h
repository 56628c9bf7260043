#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Geometry.h"
#include "engine/render/Image.h"

namespace engine {

// An RGBA texture. Pixels are uploaded on first use once a context is current, so textures
// can be made before the context (or without one, for measuring engine work alone). After a
// lost context every live texture uploads again: from its file when it has one, from kept
// pixels otherwise; a texture that is only a render target comes back cleared.
class Texture2D : public Ref {
public:
    Texture2D();
    ~Texture2D() override;

    // Takes the pixels; premultiplies them unless they already are.
    bool initWithImage(Image image, bool premultiplied = false);
    // Replaces a w x h block of texels at (x, y) (y down, rows of RGBA, premultiplied) of a
    // texture made from pixels; an uploaded texture takes the block at once.
    bool updateRegion(int x, int y, int w, int h, const std::vector<std::uint8_t>& rgba);
    // An empty texture of that size, to be drawn into (render targets).
    bool initEmpty(int width, int height);
    void setSourcePath(const std::string& path) { sourcePath_ = path; }
    const std::string& getSourcePath() const { return sourcePath_; }

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
    bool hasPremultipliedAlpha() const { return true; }

    // Nearest-neighbour ("alias") or linear ("anti-alias") sampling.
    void setAliasTexParameters();
    void setAntiAliasTexParameters();
    bool isAliased() const { return aliased_; }

    // The GL name, uploading first when needed; 0 without a context.
    unsigned int getName();
    bool isUploaded() const { return name_ != 0; }

    static void reloadAll();
    static std::size_t liveCount();
    // Bytes the GL holds for the textures uploaded now (RGBA, 4 a texel).
    static std::size_t uploadedBytes();

private:
    void upload();
    void applyFilter();

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;  // kept until uploaded, or for good without a source file
    std::string sourcePath_;
    unsigned int name_ = 0;
    bool aliased_ = false;
    bool renderTarget_ = false;
};

}  // namespace engine
