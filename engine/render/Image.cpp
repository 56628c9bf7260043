/*
 * Holds a picture as RGBA8 bytes, converts it from and to PNG with libpng's simplified API, and
 * edits the pixels in place. Loading runs from resource name to file bytes to initWithPngData,
 * which changes the members only after a complete decode, so a failed load keeps the former
 * picture.
 */
#include "engine/render/Image.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {

Image::Image(int width, int height, std::vector<std::uint8_t> rgba)
    : width_(width), height_(height), data_(std::move(rgba)) {
    // The buffer must hold exactly four bytes per pixel, 16 for a 2x2 image. Any other size leaves
    // an empty image for which isValid is false.
    if (data_.size() != static_cast<std::size_t>(width_) * height_ * 4) {
        width_ = height_ = 0;
        data_.clear();
    }
}

bool Image::initWithFile(const std::string& path) {
    std::string contents;
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (!FileUtils::getInstance()->getFileData(fullPath, contents)) {
        log(LogSeverity::Warning, "Cannot read image %s", path.c_str());
        return false;
    }
    if (!initWithPngData(reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size())) {
        log(LogSeverity::Warning, "Not a readable PNG image: %s", path.c_str());
        return false;
    }
    return true;
}

bool Image::initWithPngData(const std::uint8_t* data, std::size_t length) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    // libpng checks the version and expects the rest of the structure zeroed before the first
    // call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, length)) return false;
    // Makes libpng convert whatever the PNG stores to 8-bit RGBA. PNG_IMAGE_SIZE depends on the
    // format, so it must be set before the buffer is sized.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    width_ = static_cast<int>(image.width);
    height_ = static_cast<int>(image.height);
    data_ = std::move(pixels);
    return isValid();
}

bool Image::saveToPng(const std::string& path) const {
    if (!isValid()) return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width_);
    image.height = static_cast<png_uint_32>(height_);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, data_.data(), 0, nullptr)) {
        log(LogSeverity::Error, "Cannot write PNG %s: %s", path.c_str(), image.message);
        return false;
    }
    return true;
}

void Image::premultiplyAlpha() {
    for (std::size_t i = 0; i + 3 < data_.size(); i += 4) {
        const unsigned a = data_[i + 3];
        // Adding 127 rounds to nearest: 100 at alpha 129 gives 13027 / 255 = 51, where plain
        // division gives 50. A second call would darken the colours again.
        for (int c = 0; c < 3; ++c) data_[i + c] = static_cast<std::uint8_t>((data_[i + c] * a + 127) / 255);
    }
}

void Image::makeOpaque() {
    for (std::size_t i = 3; i < data_.size(); i += 4) data_[i] = 255;
}

void Image::flipVertically() {
    const std::size_t stride = static_cast<std::size_t>(width_) * 4;
    // Swaps rows from the outside in; with an odd height the middle row stays put.
    for (int y = 0; y < height_ / 2; ++y) {
        std::swap_ranges(data_.begin() + y * stride, data_.begin() + (y + 1) * stride,
                         data_.begin() + (height_ - 1 - y) * stride);
    }
}

std::uint32_t Image::pixelAt(int x, int y) const {
    // Outside the image the result is 0, which cannot be told from a transparent black pixel.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const std::uint8_t* p = &data_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    // Packs as 0xRRGGBBAA: opaque red is 0xff0000ff.
    return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

}  // namespace engine
