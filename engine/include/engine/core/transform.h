// engine/core/transform.h — position, rotation, scale and the object hierarchy.
//
// Every GameObject has exactly one Transform. Local values are stored; world values are derived
// from the parent chain and cached until something above changes. Rotations are quaternions;
// euler angles are degrees applied Z, then X, then Y, and read back in [0, 360). The local euler
// angles last set are kept while the rotation stays what they made: reading them back gives the
// same angles (105, 0, 0 rather than the equal 75, 180, 180), so whoever writes angles it read
// (an animation driving one channel, a rotation tween) never mirrors an angle past 90 degrees on
// X. Any other change of the rotation forgets them. The hierarchy (parent, children in sibling
// order) lives here; ownership of objects lives in the Scene.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Transform final : public Component {
public:
    // --- local pose ---
    const Vector3& LocalPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& p);
    const Quaternion& LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& q);
    /// The angles last set by SetLocalEulerAngles (wrapped to [0, 360)) while the rotation is
    /// still theirs, else the angles read from the rotation.
    Vector3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const Vector3& degrees);
    const Vector3& LocalScale() const { return localScale_; }
    void SetLocalScale(const Vector3& s);

    // --- world pose ---
    Vector3 Position() const;
    void SetPosition(const Vector3& p);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& q);
    /// World euler angles; on a root object these are its local ones (kept as above).
    Vector3 EulerAngles() const;
    void SetEulerAngles(const Vector3& degrees);
    /// World scale as the product of the local scales up the chain (exact without skew).
    Vector3 LossyScale() const;
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    /// World-space axes.
    Vector3 Right() const;
    Vector3 Up() const;
    Vector3 Forward() const;

    const Matrix4x4& LocalToWorldMatrix() const;
    Matrix4x4 WorldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    /// Rotation only.
    Vector3 TransformDirection(const Vector3& d) const;
    Vector3 InverseTransformDirection(const Vector3& d) const;
    /// Rotation and scale.
    Vector3 TransformVector(const Vector3& v) const;

    void Translate(const Vector3& delta, bool worldSpace = false);
    /// Rotates by euler angles, about the local axes (default) or the world axes.
    void Rotate(const Vector3& eulerDegrees, bool worldSpace = false);
    /// Turns the forward axis toward `target`.
    void LookAt(const Vector3& target, const Vector3& worldUp = Vector3(0, 1, 0));

    /// Grows whenever any Transform's pose or parent changes (process-wide, never decreases).
    /// Caches of world poses (the physics collider tree) compare it to skip re-reading them.
    static std::uint64_t ChangeCount();

    // --- hierarchy ---
    Transform* Parent() const { return parent_; }
    /// Re-parents (nullptr: to the scene root). With `worldPositionStays` the world pose is kept,
    /// otherwise the local values are kept. Becomes the last sibling. Refuses cycles.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform& Root();
    int ChildCount() const { return static_cast<int>(children_.size()); }
    /// The child at `index`, or nullptr when out of range.
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return children_; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    bool IsChildOf(const Transform& ancestor) const;
    /// Finds a descendant by a '/'-separated path of child names, inactive ones included.
    Transform* Find(std::string_view path) const;

private:
    friend class GameObject;
    friend class Scene;
    Transform() = default;
    void MarkDirty();
    void UpdateWorld() const;

    Vector3 localPosition_{0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1};
    // The local euler angles last set, valid while localRotation_ is still the rotation they made.
    Vector3 eulerHint_{0};
    bool eulerHintValid_ = false;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    mutable bool dirty_ = true;
    mutable Matrix4x4 localToWorld_{1};
    mutable Quaternion worldRotation_{1, 0, 0, 0};
    mutable Vector3 lossyScale_{1};
};

}  // namespace engine
