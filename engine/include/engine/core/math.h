// engine/core/math.h — vectors, rotations, colours, rays and bounds.
//
// The engine's own names for the value types every module uses. They are GLM types underneath
// (aliases, no wrappers), so arithmetic reads as usual; the helpers here add the engine's
// conventions: a left-handed world (+X right, +Y up, +Z forward), euler angles in degrees applied
// Z, then X, then Y, and read back in [0, 360).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstdint>

namespace engine {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4x4 = glm::mat4;

namespace math {
inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
/// Squared distance below which two vectors count as equal.
inline constexpr float kVectorEqualitySq = 9.99999944e-11f;

inline float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
inline float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
/// Where `v` lies between `a` and `b`, clamped to 0..1; 0 when a == b.
float InverseLerp(float a, float b, float v);
/// Moves `current` toward `target` by at most `maxDelta`.
float MoveTowards(float current, float target, float maxDelta);
/// Repeats `t` into [0, length).
float Repeat(float t, float length);
/// Shortest signed difference from angle `a` to angle `b`, in degrees, in [-180, 180].
float DeltaAngle(float a, float b);

/// True when the squared length of a - b is below kVectorEqualitySq.
bool ApproxEqual(const Vector3& a, const Vector3& b);
bool ApproxEqual(const Vector2& a, const Vector2& b);
float SqrMagnitude(const Vector3& v);
float Magnitude(const Vector3& v);
float Distance(const Vector3& a, const Vector3& b);
/// Unit vector in the direction of `v`, or zero for a (near) zero vector.
Vector3 Normalized(const Vector3& v);
Vector2 Normalized(const Vector2& v);
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t);
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance);
Vector3 ClampMagnitude(const Vector3& v, float maxLength);
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);

/// Rotation from euler angles in degrees, applied Z, then X, then Y.
Quaternion Euler(const Vector3& degrees);
inline Quaternion Euler(float x, float y, float z) {
    return Euler(Vector3(x, y, z));
}
/// Euler angles in degrees of `q`, each in [0, 360), such that Euler(result) == q.
Vector3 EulerAngles(const Quaternion& q);
/// Rotation of `degrees` about `axis` (need not be unit length).
Quaternion AngleAxis(float degrees, const Vector3& axis);
/// Rotation that turns +Z to `forward` and keeps +Y as close to `up` as possible.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3(0, 1, 0));
/// Shortest rotation turning `from` into `to`.
Quaternion FromToRotation(const Vector3& from, const Vector3& to);
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
inline Quaternion Identity() {
    return Quaternion(1, 0, 0, 0);
}
/// Angle in degrees between two rotations.
float Angle(const Quaternion& a, const Quaternion& b);
/// Angle in degrees between two directions.
float Angle(const Vector3& a, const Vector3& b);
/// Translation * rotation * scale.
Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
Vector3 MultiplyPoint(const Matrix4x4& m, const Vector3& p);
Vector3 MultiplyVector(const Matrix4x4& m, const Vector3& v);
}  // namespace math

/// Linear RGBA colour, components nominally in 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1.0f)
        : r(red), g(green), b(blue), a(alpha) {}

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    /// From 8-bit components.
    static constexpr Color FromBytes(std::uint8_t r8, std::uint8_t g8, std::uint8_t b8,
                                     std::uint8_t a8 = 255) {
        return {r8 / 255.0f, g8 / 255.0f, b8 / 255.0f, a8 / 255.0f};
    }
    static Color Lerp(const Color& a, const Color& b, float t);
    static Color LerpUnclamped(const Color& a, const Color& b, float t);

    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    bool operator==(const Color&) const = default;
};

/// A half-line: `direction` is kept unit length.
struct Ray {
    Vector3 origin{0};
    Vector3 direction{0, 0, 1};

    Ray() = default;
    Ray(const Vector3& o, const Vector3& d) : origin(o), direction(math::Normalized(d)) {}
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// Axis-aligned box given by its centre and half-size.
struct Bounds {
    Vector3 center{0};
    Vector3 extents{0};

    Bounds() = default;
    Bounds(const Vector3& c, const Vector3& size) : center(c), extents(size * 0.5f) {}
    static Bounds FromMinMax(const Vector3& min, const Vector3& max);

    Vector3 Size() const { return extents * 2.0f; }
    Vector3 Min() const { return center - extents; }
    Vector3 Max() const { return center + extents; }
    /// Grows the box to contain `p`.
    void Encapsulate(const Vector3& p);
    void Encapsulate(const Bounds& b);
    bool Contains(const Vector3& p) const;
    bool Intersects(const Bounds& b) const;
    /// The box containing this one after transforming it by `m`.
    Bounds Transformed(const Matrix4x4& m) const;
};

/// A rectangle in 2D: (x, y) is its minimum corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    float XMax() const { return x + width; }
    float YMax() const { return y + height; }
    Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    /// Inclusive of the minimum edges, exclusive of the maximum ones.
    bool Contains(const Vector2& p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    bool operator==(const Rect&) const = default;
};

}  // namespace engine
