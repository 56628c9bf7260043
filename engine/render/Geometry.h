/*
 * Plain value types for 2D positions, extents and axis-aligned rectangles, with the arithmetic and
 * overlap tests built on them. They default to zero and hold no shared state. A rectangle stores
 * an origin and a size, and its edges are worked out from these on each call, so the tests follow
 * whatever the fields currently hold.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

// Points, sizes and rectangles in points; the engine's y axis points up.
struct Point {
    float x = 0.0f;
    float y = 0.0f;

    Point() = default;
    Point(float px, float py) : x(px), y(py) {}
    Point operator+(const Point& o) const { return {x + o.x, y + o.y}; }
    Point operator-(const Point& o) const { return {x - o.x, y - o.y}; }
    Point operator-() const { return {-x, -y}; }
    Point operator*(float s) const { return {x * s, y * s}; }
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Point& o) const { return !(*this == o); }
    float length() const { return std::sqrt(x * x + y * y); }
    float distance(const Point& o) const { return (*this - o).length(); }
    // A zero-length vector gives (0, 0) instead of dividing by zero; (3, 4) has length 5 and gives
    // (0.6, 0.8).
    Point normalized() const {
        const float l = length();
        return l > 0.0f ? Point(x / l, y / l) : Point();
    }
    // A quarter turn counter-clockwise with y up: (1, 0) turns into (0, 1).
    Point perpendicular() const { return {-y, x}; }
};

struct Size {
    float width = 0.0f;
    float height = 0.0f;

    Size() = default;
    Size(float w, float h) : width(w), height(h) {}
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    Rect(const Point& o, const Size& s) : origin(o), size(s) {}

    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMidX() const { return origin.x + size.width * 0.5f; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    float getMidY() const { return origin.y + size.height * 0.5f; }
    bool isZero() const { return origin.x == 0 && origin.y == 0 && size.width == 0 && size.height == 0; }
    // All four edges count as inside, so a point on the border between two adjoining rectangles is
    // in both.
    bool containsPoint(const Point& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Touching counts as meeting: spans 0..10 and 10..20 intersect, because 10 < 10 is false.
    bool intersectsRect(const Rect& r) const {
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
    bool operator!=(const Rect& o) const { return !(*this == o); }
};

}  // namespace engine
