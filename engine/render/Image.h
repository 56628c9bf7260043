#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Decoded RGBA8 pixels, rows top to bottom. Reads and writes PNG.
class Image {
public:
    Image() = default;
    Image(int width, int height, std::vector<std::uint8_t> rgba);

    // A resource name or full path, resolved through the file utilities.
    bool initWithFile(const std::string& path);
    bool initWithPngData(const std::uint8_t* data, std::size_t length);
    bool saveToPng(const std::string& path) const;

    // Multiplies colour by alpha once, as the textures are drawn with premultiplied blending.
    void premultiplyAlpha();
    // Sets every pixel's alpha to 255, as a frame of the screen is shown: the colour buffer's
    // alpha is only what blending left there, never seen.
    void makeOpaque();
    void flipVertically();

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    const std::vector<std::uint8_t>& getData() const { return data_; }
    std::vector<std::uint8_t>& data() { return data_; }
    bool isValid() const { return width_ > 0 && height_ > 0; }
    // RGBA of one pixel, (0, 0) being the top-left.
    std::uint32_t pixelAt(int x, int y) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> data_;
};

}  // namespace engine
