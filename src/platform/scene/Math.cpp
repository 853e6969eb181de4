/*
 * Implements the rotation and matrix arithmetic behind the scene's transforms. Angles come in as
 * degrees, become quaternions, and TRS() turns a quaternion into matrix columns; EulerAngles()
 * goes the other way through the same matrix terms. Products act on column vectors, so the
 * right-hand factor applies first. Degenerate rotations and singular matrices fall back to
 * identity.
 */
#include "platform/scene/Math.h"

#include <algorithm>

namespace kwo::platform {

namespace {
// Brings an angle into 0 up to but not including 360: -90 becomes 270 and 725 becomes 5.
float Wrap360(float deg)
{
    float d = std::fmod(deg, 360.f);
    if (d < 0.f)
        d += 360.f;
    // fmod can hand back exactly 360 for tiny negative inputs after the add.
    return d >= 360.f ? 0.f : d;
}
} // namespace

// Each axis gets its own quaternion, and the rightmost factor turns the vector first. Euler(90, 0,
// 0) turns Forward (0, 0, 1) into (0, -1, 0), so a positive x angle tips forward downwards.
Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg)
{
    const Quaternion qx = AngleAxis(xDeg, Vector3::Right());
    const Quaternion qy = AngleAxis(yDeg, Vector3::Up());
    const Quaternion qz = AngleAxis(zDeg, Vector3::Forward());
    return qy * qx * qz;
}

Quaternion Quaternion::AngleAxis(float deg, Vector3 axis)
{
    const Vector3 n = axis.Normalized();
    // A quaternion stores half the angle, because rotating a vector applies it from both sides.
    const float half = deg * kDeg2Rad * 0.5f;
    const float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Normalized() const
{
    const float m = std::sqrt(x * x + y * y + z * z + w * w);
    // Too short to carry a direction; dividing would give huge or NaN components.
    if (m < 1e-8f)
        return Identity();
    return {x / m, y / m, z / m, w / m};
}

// The mRC values are rotation matrix entries, row then column. In this order m12 is -sin(x), which
// gives x directly, and the other two angles come from ratios. The x angle lies within 90 degrees
// of level before wrapping, so Euler(120, 0, 0) reads back as about (60, 180, 180), the same
// rotation.
Vector3 Quaternion::EulerAngles() const
{
    const Quaternion q = Normalized();
    const float m02 = 2.f * (q.x * q.z + q.y * q.w);
    const float m22 = 1.f - 2.f * (q.x * q.x + q.y * q.y);
    const float m12 = 2.f * (q.y * q.z - q.x * q.w);
    const float m10 = 2.f * (q.x * q.y + q.z * q.w);
    const float m11 = 1.f - 2.f * (q.x * q.x + q.z * q.z);
    const float m00 = 1.f - 2.f * (q.y * q.y + q.z * q.z);
    const float m20 = 2.f * (q.x * q.z - q.y * q.w);
    // Rounding can push the sine slightly past 1, where asin would return NaN.
    const float sx = std::clamp(-m12, -1.f, 1.f);
    const float ex = std::asin(sx);
    float ey, ez;
    // The limit is reached at about 89.2 degrees. Beyond it m10, m11, m02 and m22 all shrink
    // towards zero and their ratios become noise.
    if (std::fabs(sx) < 0.9999f) {
        ey = std::atan2(m02, m22);
        ez = std::atan2(m10, m11);
    } else {
        // Looking straight up or down: y and z turn about the same axis.
        ey = std::atan2(-m20, m00);
        ez = 0.f;
    }
    return {Wrap360(ex * kRad2Deg), Wrap360(ey * kRad2Deg), Wrap360(ez * kRad2Deg)};
}

// Expands q * v * inverse(q) into two cross products. It needs a unit quaternion; any other length
// distorts the result.
Vector3 Quaternion::operator*(Vector3 v) const
{
    const Vector3 u{x, y, z};
    const Vector3 t = Vector3::Cross(u, v) * 2.f;
    return v + t * w + Vector3::Cross(u, t);
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b)
{
    // q and -q are the same rotation, so the sign is dropped and the result stays within 0 to 180
    // degrees.
    const float dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    // Near 1 acos is unreliable in float, so differences below about 0.16 degrees count as 0.
    return dot > 0.999999f ? 0.f : std::acos(std::min(dot, 1.f)) * 2.f * kRad2Deg;
}

// Scales first, then rotates, then moves: with scale 2, no rotation and t.x = 1, the point x = 3
// lands at 7. The bottom row keeps its identity values.
Matrix4x4 Matrix4x4::TRS(Vector3 t, const Quaternion& rot, Vector3 s)
{
    const Quaternion q = rot.Normalized();
    Matrix4x4 r;
    r.At(0, 0) = (1.f - 2.f * (q.y * q.y + q.z * q.z)) * s.x;
    r.At(1, 0) = (2.f * (q.x * q.y + q.z * q.w)) * s.x;
    r.At(2, 0) = (2.f * (q.x * q.z - q.y * q.w)) * s.x;
    r.At(0, 1) = (2.f * (q.x * q.y - q.z * q.w)) * s.y;
    r.At(1, 1) = (1.f - 2.f * (q.x * q.x + q.z * q.z)) * s.y;
    r.At(2, 1) = (2.f * (q.y * q.z + q.x * q.w)) * s.y;
    r.At(0, 2) = (2.f * (q.x * q.z + q.y * q.w)) * s.z;
    r.At(1, 2) = (2.f * (q.y * q.z - q.x * q.w)) * s.z;
    r.At(2, 2) = (1.f - 2.f * (q.x * q.x + q.y * q.y)) * s.z;
    r.At(0, 3) = t.x;
    r.At(1, 3) = t.y;
    r.At(2, 3) = t.z;
    return r;
}

// Maps the box to -1..1 on each axis, looking along negative z: z = -zNear gives -1 and z = -zFar
// gives 1. Opposite sides must differ, or the divisions have a zero divisor.
Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4x4 r;
    r.At(0, 0) = 2.f / (right - left);
    r.At(1, 1) = 2.f / (top - bottom);
    r.At(2, 2) = -2.f / (zFar - zNear);
    r.At(0, 3) = -(right + left) / (right - left);
    r.At(1, 3) = -(top + bottom) / (top - bottom);
    r.At(2, 3) = -(zFar + zNear) / (zFar - zNear);
    return r;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const
{
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float sum = 0.f;
            for (int k = 0; k < 4; ++k)
                sum += At(row, k) * o.At(k, col);
            r.At(row, col) = sum;
        }
    return r;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const
{
    const float x = At(0, 0) * p.x + At(0, 1) * p.y + At(0, 2) * p.z + At(0, 3);
    const float y = At(1, 0) * p.x + At(1, 1) * p.y + At(1, 2) * p.z + At(1, 3);
    const float z = At(2, 0) * p.x + At(2, 1) * p.y + At(2, 2) * p.z + At(2, 3);
    float w = At(3, 0) * p.x + At(3, 1) * p.y + At(3, 2) * p.z + At(3, 3);
    // Avoids dividing by a vanishing w. For matrices from TRS(), w is 1 and the division changes
    // nothing.
    if (std::fabs(w) < 1e-12f)
        w = 1.f;
    return {x / w, y / w, z / w};
}

// Leaves out the translation column, so directions are rotated and scaled but not moved.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const
{
    return {At(0, 0) * v.x + At(0, 1) * v.y + At(0, 2) * v.z,
        At(1, 0) * v.x + At(1, 1) * v.y + At(1, 2) * v.z, At(2, 0) * v.x + At(2, 1) * v.y + At(2, 2) * v.z};
}

// Builds the transposed cofactors in inv, then divides them by the determinant.
Matrix4x4 Matrix4x4::Inverse() const
{
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14]
        + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14]
        - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13]
        + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13]
        - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14]
        - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14]
        + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13]
        - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13]
        + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14]
        + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14]
        - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13]
        + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13]
        - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10]
        - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10]
        + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9]
        - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9]
        + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    // Reuses the cofactors already computed, expanding along the first column of the matrix.
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Matrix4x4 r;
    // r is still the identity here. Very small scales also count as singular: 1e-7 on all three
    // axes gives a determinant of 1e-21.
    if (std::fabs(det) < 1e-20f)
        return r;
    for (int i = 0; i < 16; ++i)
        r.m[i] = inv[i] / det;
    return r;
}

} // namespace kwo::platform
