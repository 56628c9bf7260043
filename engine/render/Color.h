/*
 * Holds plain colour values, as bytes or floats, and the pair of blend factors used when drawing
 * them. Colours start out white, and opaque where there is an alpha. Color4F is where the two
 * forms meet, converting both ways.
 */
#pragma once

#include <cstdint>

namespace engine {

struct Color3B {
    std::uint8_t r = 255, g = 255, b = 255;
    Color3B() = default;
    Color3B(std::uint8_t red, std::uint8_t green, std::uint8_t blue) : r(red), g(green), b(blue) {}
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Color3B& o) const { return !(*this == o); }
};

struct Color4B {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    Color4B() = default;
    Color4B(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha)
        : r(red), g(green), b(blue), a(alpha) {}
    bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4B& o) const { return !(*this == o); }
};

struct Color4F {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    Color4F() = default;
    Color4F(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
    static Color4F fromBytes(const Color4B& c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }
    // Clamps before the cast, since converting a float outside the byte range is undefined, and
    // adds 0.5 so that truncation rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
    Color4B toBytes() const {
        auto byte = [](float v) { return static_cast<std::uint8_t>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f + 0.5f); };
        return {byte(r), byte(g), byte(b), byte(a)};
    }
};

// OpenGL blend factors, as plain ints so they bind and compare easily.
struct BlendFunc {
    int src = 1;       // GL_ONE
    int dst = 0x0303;  // GL_ONE_MINUS_SRC_ALPHA
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }

    static constexpr int kOne = 1;
    static constexpr int kSrcAlpha = 0x0302;
    static constexpr int kOneMinusSrcAlpha = 0x0303;
    static BlendFunc premultiplied() { return {kOne, kOneMinusSrcAlpha}; }
    // The blend multiplies the source by its alpha, so the colour must not carry it yet: at alpha
    // 0.25 a red of 1 adds 0.25 and the target keeps 0.75 of its own.
    static BlendFunc straightAlpha() { return {kSrcAlpha, kOneMinusSrcAlpha}; }
};

}  // namespace engine
