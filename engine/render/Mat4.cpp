/*
 * Builds column-major matrices and combines them for column vectors, so in a product the
 * right-hand factor acts first. The entry at a row and column is m[column * 4 + row], which puts a
 * translation in 12 to 14. The builders start from the identity of a default Mat4 and write just
 * the entries that differ.
 */
#include "engine/render/Mat4.h"

#include <cmath>

namespace engine {

Mat4 Mat4::translation(float x, float y, float z) {
    Mat4 r;
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

// A positive angle turns y towards z: 90 degrees takes (0, 1, 0) to (0, 0, 1).
Mat4 Mat4::rotationX(float degrees) {
    const float rad = degrees * static_cast<float>(M_PI) / 180.0f;
    const float c = std::cos(rad), s = std::sin(rad);
    Mat4 r;
    r.m[5] = c;
    r.m[6] = s;
    r.m[9] = -s;
    r.m[10] = c;
    return r;
}

// Opposite bounds must differ, as their differences are divisors. For 0..800, x is scaled by
// 0.0025 and shifted by -1, so 800 lands on 1.
Mat4 Mat4::orthographic(float left, float right, float bottom, float top, float nearZ, float farZ) {
    Mat4 r;
    r.m[0] = 2.0f / (right - left);
    r.m[5] = 2.0f / (top - bottom);
    r.m[10] = -2.0f / (farZ - nearZ);
    r.m[12] = -(right + left) / (right - left);
    r.m[13] = -(top + bottom) / (top - bottom);
    r.m[14] = -(farZ + nearZ) / (farZ - nearZ);
    return r;
}

Mat4 Mat4::fromAffine(const AffineTransform& t) {
    Mat4 r;
    r.m[0] = t.a;
    r.m[1] = t.b;
    r.m[4] = t.c;
    r.m[5] = t.d;
    r.m[12] = t.tx;
    r.m[13] = t.ty;
    return r;
}

// Makes w = 1 - z / eyeDistance: at distance 100, z = 50 gives w = 0.5 and doubles the size.
Mat4 Mat4::perspectiveFromEye(float eyeX, float eyeY, float eyeDistance) {
    Mat4 r;
    r.m[8] = -eyeX / eyeDistance;
    r.m[9] = -eyeY / eyeDistance;
    r.m[11] = -1.0f / eyeDistance;
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += m[k * 4 + row] * o.m[col * 4 + k];
            r.m[col * 4 + row] = sum;
        }
    }
    return r;
}

Mat4 Mat4::timesAffine(const AffineTransform& t) const {
    Mat4 r;
    for (int row = 0; row < 4; ++row) {
        const float x = m[row], y = m[4 + row];
        r.m[row] = t.a * x + t.b * y;
        r.m[4 + row] = t.c * x + t.d * y;
        // A 2D transform leaves z alone, so this column passes through unchanged.
        r.m[8 + row] = m[8 + row];
        r.m[12 + row] = t.tx * x + t.ty * y + m[12 + row];
    }
    return r;
}

void Mat4::transformPoint(float x, float y, float z, float out[3]) const {
    out[0] = m[0] * x + m[4] * y + m[8] * z + m[12];
    out[1] = m[1] * x + m[5] * y + m[9] * z + m[13];
    out[2] = m[2] * x + m[6] * y + m[10] * z + m[14];
}

}  // namespace engine
