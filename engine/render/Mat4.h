#pragma once

#include "engine/render/AffineTransform.h"

namespace engine {

// A column-major 4x4 matrix, as OpenGL takes it.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 identity() { return {}; }
    static Mat4 translation(float x, float y, float z);
    static Mat4 rotationX(float degrees);
    static Mat4 orthographic(float left, float right, float bottom, float top, float nearZ, float farZ);
    static Mat4 fromAffine(const AffineTransform& t);
    // Seen from an eye at (eyeX, eyeY, eyeDistance) looking down -z: points nearer the eye grow
    // and points behind the z = 0 plane shrink towards the eye point, while the z = 0 plane
    // itself stays where it was. Applied after the model-view, before a flat projection.
    static Mat4 perspectiveFromEye(float eyeX, float eyeY, float eyeDistance);

    Mat4 operator*(const Mat4& o) const;
    // this * fromAffine(t), without the multiplications by the zeros of a 2D transform.
    Mat4 timesAffine(const AffineTransform& t) const;
    // Transforms (x, y, z, 1); w is dropped, which is exact for affine matrices.
    void transformPoint(float x, float y, float z, float out[3]) const;
};

}  // namespace engine
