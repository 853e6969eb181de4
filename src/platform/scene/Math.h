// Small value types for positions, rotations, colours and rectangles in the
// scene: Vector2/3/4, Quaternion (with Euler angles in degrees, Z then X then
// Y as the scene's authoring convention), Color (float RGBA 0..1), Rect and a
// column-major Matrix4x4 for local-to-world transforms.
#pragma once

#include <cmath>
#include <cstdint>

namespace kwo::platform {

// Eight times the smallest normal float. It is the floor in Approximately(), where two zeros have
// a relative tolerance of 0 and would otherwise fail the strict comparison.
inline constexpr float kEpsilon = 1.17549435e-38f * 8.f;
inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.f;
inline constexpr float kRad2Deg = 180.f / kPi;

struct Vector2 {
    float x = 0.f, y = 0.f;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_)
        : x(x_)
        , y(y_)
    {
    }
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { return *this = *this + o; }
    Vector2& operator-=(Vector2 o) { return *this = *this - o; }
    // Exact comparison of the components, with no tolerance; the other types here compare the same
    // way.
    constexpr bool operator==(const Vector2&) const = default;
    // Enough for comparing lengths, and it saves the square root.
    constexpr float SqrMagnitude() const { return x * x + y * y; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    // t is not clamped, unlike in mathf::Lerp(): from 10 to 20 with t = 1.5 gives 25.
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
};

struct Vector3 {
    float x = 0.f, y = 0.f, z = 0.f;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_ = 0.f)
        : x(x_)
        , y(y_)
        , z(z_)
    {
    }
    // Implicit on purpose of use: a Vector2 can be passed wherever a Vector3 is expected and lies
    // at z = 0. The way back is explicit because it drops z.
    constexpr Vector3(Vector2 v)
        : x(v.x)
        , y(v.y)
        , z(0.f)
    {
    }
    constexpr explicit operator Vector2() const { return {x, y}; }
    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    Vector3& operator-=(Vector3 o) { return *this = *this - o; }
    Vector3& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vector3&) const = default;
    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    Vector3 Normalized() const
    {
        const float m = Magnitude();
        // Vectors of length 1e-5 or less become zero instead of being divided by a tiny length, so
        // callers can get a result that is not unit length.
        return m > 1e-5f ? *this / m : Vector3{};
    }
    static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Swapping the arguments flips the sign. Cross(Right(), Up()) is Forward().
    static constexpr Vector3 Cross(Vector3 a, Vector3 b)
    {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
    static constexpr Vector3 Zero() { return {0.f, 0.f, 0.f}; }
    static constexpr Vector3 One() { return {1.f, 1.f, 1.f}; }
    static constexpr Vector3 Right() { return {1.f, 0.f, 0.f}; }
    static constexpr Vector3 Up() { return {0.f, 1.f, 0.f}; }
    static constexpr Vector3 Forward() { return {0.f, 0.f, 1.f}; }
};
constexpr Vector3 operator*(float s, Vector3 v)
{
    return v * s;
}

struct Vector4 {
    float x = 0.f, y = 0.f, z = 0.f, w = 0.f;
    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_)
        : x(x_)
        , y(y_)
        , z(z_)
        , w(w_)
    {
    }
    constexpr bool operator==(const Vector4&) const = default;
};

// A rotation as a quaternion; the default is the identity. Rotating vectors and Inverse() rely on
// unit length, which the constructor does not enforce. Equality is by component, so q and -q
// compare unequal although they rotate alike; Angle() treats them as equal.
struct Quaternion {
    float x = 0.f, y = 0.f, z = 0.f, w = 1.f;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_)
        : x(x_)
        , y(y_)
        , z(z_)
        , w(w_)
    {
    }
    constexpr bool operator==(const Quaternion&) const = default;
    static constexpr Quaternion Identity() { return {}; }
    // Degrees; applied Z first, then X, then Y (so EulerAngles() round-trips).
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(Vector3 deg) { return Euler(deg.x, deg.y, deg.z); }
    static Quaternion AngleAxis(float deg, Vector3 axis);
    // Degrees in 0..360, the inverse of Euler().
    Vector3 EulerAngles() const;
    // The conjugate, which equals the inverse only for a unit quaternion.
    Quaternion Inverse() const { return {-x, -y, -z, w}; }
    Quaternion Normalized() const;
    // a * b turns by b first and then by a, so the order matters. The result is not renormalized,
    // and rounding error can build up over long chains of products.
    Quaternion operator*(const Quaternion& o) const
    {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vector3 operator*(Vector3 v) const;
    static float Angle(const Quaternion& a, const Quaternion& b);
};

// Components are not clamped, so products and Lerp() can leave 0..1. The default is opaque black,
// not Clear().
struct Color {
    float r = 0.f, g = 0.f, b = 0.f, a = 1.f;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.f)
        : r(r_)
        , g(g_)
        , b(b_)
        , a(a_)
    {
    }
    constexpr bool operator==(const Color&) const = default;
    // Takes 0xRRGGBB: 0xFF8000 gives r = 1, g = 128 / 255 (about 0.502) and b = 0. Bits above the
    // lowest 24 are ignored, so alpha has to come through its own parameter.
    static constexpr Color FromHex(uint32_t rgb, float alpha = 1.f)
    {
        return {static_cast<float>((rgb >> 16) & 0xFF) / 255.f, static_cast<float>((rgb >> 8) & 0xFF) / 255.f,
            static_cast<float>(rgb & 0xFF) / 255.f, alpha};
    }
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Scales alpha along with the colour: White() * 0.5 is also half transparent.
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    static constexpr Color Lerp(Color p, Color q, float t)
    {
        return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t, p.a + (q.a - p.a) * t};
    }
    static constexpr Color White() { return {1.f, 1.f, 1.f, 1.f}; }
    static constexpr Color Black() { return {0.f, 0.f, 0.f, 1.f}; }
    static constexpr Color Clear() { return {0.f, 0.f, 0.f, 0.f}; }
};

// x and y are the minimum corner as long as width and height are not negative; nothing here
// reorders the edges.
struct Rect {
    float x = 0.f, y = 0.f, width = 0.f, height = 0.f;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_)
        : x(x_)
        , y(y_)
        , width(w_)
        , height(h_)
    {
    }
    constexpr bool operator==(const Rect&) const = default;
    constexpr float XMin() const { return x; }
    constexpr float YMin() const { return y; }
    constexpr float XMax() const { return x + width; }
    constexpr float YMax() const { return y + height; }
    constexpr Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr Vector2 Size() const { return {width, height}; }
    // Includes the minimum edges and excludes the maximum ones, so a point on the border shared by
    // two adjacent rectangles belongs to just one. Rect(0, 0, 10, 10) contains (0, 5) but not (10,
    // 5), and an empty rectangle contains nothing.
    constexpr bool Contains(Vector2 p) const
    {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
};

// Column-major 4x4 matrix: m[col * 4 + row].
struct Matrix4x4 {
    // Starts as the identity. TRS() and Ortho() write only some cells and Inverse() returns it
    // untouched for singular input, so they depend on these values.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    static Matrix4x4 Identity() { return {}; }
    static Matrix4x4 TRS(Vector3 t, const Quaternion& r, Vector3 s);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    // Indices are not checked and must be 0..3. Translation sits in column 3, so At(1, 3) is
    // m[13].
    float& At(int row, int col) { return m[col * 4 + row]; }
    float At(int row, int col) const { return m[col * 4 + row]; }
    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector3 MultiplyPoint(Vector3 p) const;
    Vector3 MultiplyVector(Vector3 v) const;
    // General inverse; returns the identity for a singular matrix (zero scale).
    Matrix4x4 Inverse() const;
};

// The constructor normalizes the direction, which makes the distance in GetPoint() a true length.
// Assigning direction afterwards skips that step. A zero direction stays zero, and GetPoint() then
// returns the origin for any finite distance.
struct Ray {
    Vector3 origin;
    Vector3 direction{0.f, 0.f, 1.f};
    Ray() = default;
    Ray(Vector3 o, Vector3 d)
        : origin(o)
        , direction(d.Normalized())
    {
    }
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

namespace mathf {
// Expects lo <= hi. A NaN v fails both comparisons and is returned unchanged.
inline float Clamp(float v, float lo, float hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float Clamp01(float v)
{
    return Clamp(v, 0.f, 1.f);
}
// Clamping t keeps the result between the end points: from 10 to 20 with t = 1.5 gives 20.
inline float Lerp(float a, float b, float t)
{
    return a + (b - a) * Clamp01(t);
}
// The tolerance is one millionth of the larger magnitude: 1000 and 1000.0005 match, as the limit
// there is 0.001. It shrinks with the values, so 0 and 1e-20 do not match, and comparing with zero
// is nearly exact.
inline bool Approximately(float a, float b)
{
    return std::fabs(b - a) < std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)), kEpsilon);
}
} // namespace mathf

} // namespace kwo::platform
