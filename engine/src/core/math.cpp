/*
 * Supplies the engine's vector, angle, quaternion, matrix, colour and bounds arithmetic on top of
 * glm, as functions without stored state. Several of them give degenerate input a defined value:
 * Normalized returns the zero vector for very short input, and AngleAxis, LookRotation and
 * FromToRotation test for that and return Identity. Angles go in and out in degrees, while glm and
 * the standard functions work in radians, so the conversions sit at those calls.
 */
#include "engine/core/math.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {
namespace math {

float InverseLerp(float a, float b, float v) {
    if (a == b) return 0.0f;
    return Clamp01((v - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float Repeat(float t, float length) {
    if (length <= 0.0f) return 0.0f;
    // floor, unlike a truncating remainder, brings negative t into range: for t = -30 and length =
    // 360 it is -1, so r = 330.
    float r = t - std::floor(t / length) * length;
    // A tiny negative t can round up to length itself, which must read as 0 to keep the result
    // below length.
    return r >= length ? 0.0f : r;
}

float DeltaAngle(float a, float b) {
    // Takes the shorter way round, in (-180, 180]: from 350 to 10, b - a = -340 wraps to 20; from
    // 10 to 350 it is 340, which becomes -20.
    float d = Repeat(b - a, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}

bool ApproxEqual(const Vector3& a, const Vector3& b) {
    return SqrMagnitude(a - b) < kVectorEqualitySq;
}
bool ApproxEqual(const Vector2& a, const Vector2& b) {
    Vector2 d = a - b;
    return d.x * d.x + d.y * d.y < kVectorEqualitySq;
}
float SqrMagnitude(const Vector3& v) {
    return v.x * v.x + v.y * v.y + v.z * v.z;
}
float Magnitude(const Vector3& v) {
    return std::sqrt(SqrMagnitude(v));
}
float Distance(const Vector3& a, const Vector3& b) {
    return Magnitude(a - b);
}

Vector3 Normalized(const Vector3& v) {
    float m = Magnitude(v);
    return m > 1e-5f ? v / m : Vector3(0);
}
Vector2 Normalized(const Vector2& v) {
    float m = std::sqrt(v.x * v.x + v.y * v.y);
    return m > 1e-5f ? v / m : Vector2(0);
}
Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * Clamp01(t);
}
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * t;
}
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistance) {
    Vector3 d = target - current;
    float m = Magnitude(d);
    if (m <= maxDistance || m == 0.0f) return target;
    return current + d / m * maxDistance;
}
Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    float m = Magnitude(v);
    return m > maxLength && m > 0.0f ? v * (maxLength / m) : v;
}
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
    float sq = SqrMagnitude(planeNormal);
    if (sq < 1e-12f) return v;
    // Dividing by the squared length lets the normal have any length: v = (1, 1, 0) with normal
    // (0, 2, 0) subtracts (0, 2, 0) * 2 / 4 and leaves (1, 0, 0).
    return v - planeNormal * (glm::dot(v, planeNormal) / sq);
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    Vector3 n = Normalized(axis);
    if (SqrMagnitude(n) == 0.0f) return Identity();
    return glm::angleAxis(degrees * kDeg2Rad, n);
}

Quaternion Euler(const Vector3& d) {
    // Z first, then X, then Y: q = qy * qx * qz.
    return AngleAxis(d.y, {0, 1, 0}) * AngleAxis(d.x, {1, 0, 0}) * AngleAxis(d.z, {0, 0, 1});
}

namespace {
float Wrap360(float deg) {
    float r = Repeat(deg, 360.0f);
    // Values a rounding step below 360 read as 0, so that full turns compare equal.
    return r > 359.9999f ? 0.0f : r;
}
}  // namespace

Vector3 EulerAngles(const Quaternion& qIn) {
    Quaternion q = glm::normalize(qIn);
    glm::mat3 m = glm::mat3_cast(q);  // m[col][row]
    // For R = Ry * Rx * Rz: R[1][2] (row 1, col 2) = -sin(x).
    float m12 = m[2][1];
    float x, y, z;
    if (m12 < 0.99999f && m12 > -0.99999f) {
        x = std::asin(-m12);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // With x near plus or minus 90 degrees, Y and Z turn about the same axis and only their
        // combination can be read back; Z is set to 0 and Y, taken from the first column, carries
        // the whole turn.
        x = m12 <= -0.99999f ? kPi * 0.5f : -kPi * 0.5f;
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 f = Normalized(forward);
    if (SqrMagnitude(f) == 0.0f) return Identity();
    Vector3 r = glm::cross(up, f);
    if (SqrMagnitude(r) < 1e-12f) {
        // Forward parallel to up: pick any perpendicular right axis.
        r = glm::cross(Vector3(0, 0, 1), f);
        // Forward along Z makes the first substitute vanish too.
        if (SqrMagnitude(r) < 1e-12f) r = glm::cross(Vector3(1, 0, 0), f);
    }
    r = Normalized(r);
    Vector3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
    Vector3 a = Normalized(from), b = Normalized(to);
    if (SqrMagnitude(a) == 0.0f || SqrMagnitude(b) == 0.0f) return Identity();
    float d = glm::dot(a, b);
    if (d >= 1.0f - 1e-7f) return Identity();
    if (d <= -1.0f + 1e-7f) {
        // Opposite directions: half a turn about any perpendicular axis.
        Vector3 axis = glm::cross(Vector3(1, 0, 0), a);
        if (SqrMagnitude(axis) < 1e-8f) axis = glm::cross(Vector3(0, 1, 0), a);
        return glm::angleAxis(kPi, Normalized(axis));
    }
    Vector3 c = glm::cross(a, b);
    // With t the angle between a and b, s = 2 cos(t / 2) and c has length sin(t), so s / 2 and c /
    // s are the cosine and sine parts of the half angle. At 90 degrees d = 0, s = 1.414 and w =
    // 0.707. The branch above handles the case where s nears 0.
    float s = std::sqrt((1.0f + d) * 2.0f);
    return glm::normalize(Quaternion(s * 0.5f, c.x / s, c.y / s, c.z / s));
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return glm::slerp(a, b, Clamp01(t));
}

float Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped; min keeps
    // rounding from pushing acos outside its domain.
    float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    return 2.0f * std::acos(std::min(d, 1.0f)) * kRad2Deg;
}

float Angle(const Vector3& a, const Vector3& b) {
    float denom = Magnitude(a) * Magnitude(b);
    if (denom < 1e-15f) return 0.0f;
    return std::acos(Clamp(glm::dot(a, b) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    Matrix4x4 m = glm::mat4_cast(rotation);
    // Scaling the columns equals multiplying by a scale matrix on the right, so points are scaled,
    // then rotated, then moved.
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = Vector4(position, 1.0f);
    return m;
}

Vector3 MultiplyPoint(const Matrix4x4& m, const Vector3& p) {
    Vector4 r = m * Vector4(p, 1.0f);
    return r.w != 0.0f && r.w != 1.0f ? Vector3(r) / r.w : Vector3(r);
}
Vector3 MultiplyVector(const Matrix4x4& m, const Vector3& v) {
    return glm::mat3(m) * v;
}

}  // namespace math

Color Color::Lerp(const Color& a, const Color& b, float t) {
    return LerpUnclamped(a, b, math::Clamp01(t));
}
Color Color::LerpUnclamped(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Bounds Bounds::FromMinMax(const Vector3& min, const Vector3& max) {
    return Bounds((min + max) * 0.5f, max - min);
}

void Bounds::Encapsulate(const Vector3& p) {
    *this = FromMinMax(glm::min(Min(), p), glm::max(Max(), p));
}
void Bounds::Encapsulate(const Bounds& b) {
    *this = FromMinMax(glm::min(Min(), b.Min()), glm::max(Max(), b.Max()));
}
bool Bounds::Contains(const Vector3& p) const {
    Vector3 lo = Min(), hi = Max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}
bool Bounds::Intersects(const Bounds& b) const {
    Vector3 alo = Min(), ahi = Max(), blo = b.Min(), bhi = b.Max();
    // Inclusive on both sides: boxes that only touch intersect.
    return alo.x <= bhi.x && ahi.x >= blo.x && alo.y <= bhi.y && ahi.y >= blo.y && alo.z <= bhi.z &&
           ahi.z >= blo.z;
}
Bounds Bounds::Transformed(const Matrix4x4& m) const {
    Vector3 c = math::MultiplyPoint(m, center);
    glm::mat3 a(m);
    Vector3 e(0);
    // Each new half-size sums the absolute contributions of the old axes, which for an affine
    // matrix gives the smallest axis-aligned box around the transformed one: half-sizes of 1
    // turned 45 degrees about Z give 0.707 + 0.707 = 1.414 in X.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) e[i] += std::fabs(a[j][i]) * extents[j];
    Bounds out;
    out.center = c;
    out.extents = e;
    return out;
}

}  // namespace engine
