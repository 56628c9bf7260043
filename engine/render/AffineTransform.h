#pragma once

#include "engine/render/Geometry.h"

namespace engine {

// A 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform make(float a, float b, float c, float d, float tx, float ty) {
        AffineTransform t;
        t.a = a;
        t.b = b;
        t.c = c;
        t.d = d;
        t.tx = tx;
        t.ty = ty;
        return t;
    }
    Point apply(const Point& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this after other: apply(other.apply(p)) == (this * other).apply(p)
    AffineTransform operator*(const AffineTransform& o) const {
        return make(a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                    a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty);
    }
    AffineTransform inverted() const {
        const float det = a * d - b * c;
        if (det == 0.0f) return identity();
        const float inv = 1.0f / det;
        return make(d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv);
    }
    // The bounding box of a rectangle after the transform.
    Rect applyToRect(const Rect& r) const;
};

}  // namespace engine
