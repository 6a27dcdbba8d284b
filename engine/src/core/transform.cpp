/*
 * Keeps a tree of transforms in which local position, rotation and scale are stored and the world
 * values are a cache filled on demand. Setters write local values and mark the subtree dirty;
 * world getters go through UpdateWorld, which brings the parent up to date first. World-space
 * setters convert into the parent's space and then use the local setters. A transform without a
 * parent takes its sibling order from the Scene's root list instead of a children_ vector.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace engine {

Transform& Component::transform() const {
    return gameObject_->transform();
}

namespace {
std::uint64_t g_transformChanges = 0;
}

std::uint64_t Transform::ChangeCount() {
    return g_transformChanges;
}

void Transform::MarkDirty() {
    // One counter serves all transforms. It rises before the early return, so writing to an
    // already dirty transform still changes ChangeCount.
    ++g_transformChanges;
    // A dirty transform always has dirty descendants, so an already dirty one can stop here.
    if (dirty_) return;
    dirty_ = true;
    for (Transform* c : children_) c->MarkDirty();
}

void Transform::UpdateWorld() const {
    // A change to an ancestor marks every descendant, so a clean flag here also means that the
    // ancestors' share of the cache is current.
    if (!dirty_) return;
    Matrix4x4 local = math::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
        parent_->UpdateWorld();
        localToWorld_ = parent_->localToWorld_ * local;
        worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
        // Scales multiply per axis and ignore rotation, so under a rotated, unevenly scaled parent
        // this only approximates what localToWorld_ holds.
        lossyScale_ = parent_->lossyScale_ * localScale_;
    } else {
        localToWorld_ = local;
        worldRotation_ = glm::normalize(localRotation_);
        lossyScale_ = localScale_;
    }
    dirty_ = false;
}

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& q) {
    localRotation_ = glm::normalize(q);
    // The hint repeats the angles last given to SetLocalEulerAngles; after any other rotation
    // write it would be stale.
    eulerHintValid_ = false;
    MarkDirty();
}

namespace {
float WrapDegrees(float deg) {
    const float r = math::Repeat(deg, 360.0f);
    // A value just below a full turn, such as 359.99995, is reported as 0.
    return r > 359.9999f ? 0.0f : r;
}
}  // namespace

Vector3 Transform::LocalEulerAngles() const {
    return eulerHintValid_ ? eulerHint_ : math::EulerAngles(localRotation_);
}

void Transform::SetLocalEulerAngles(const Vector3& degrees) {
    // This call clears the hint, so the hint must be stored after it. The wrapped input is kept
    // because converting a quaternion back can yield different angles for the same rotation.
    SetLocalRotation(math::Euler(degrees));
    eulerHint_ = Vector3(WrapDegrees(degrees.x), WrapDegrees(degrees.y), WrapDegrees(degrees.z));
    eulerHintValid_ = true;
}

Vector3 Transform::EulerAngles() const {
    // Without a parent, local and world rotation are the same, so the stored hint can be returned.
    return parent_ ? math::EulerAngles(Rotation()) : LocalEulerAngles();
}

void Transform::SetEulerAngles(const Vector3& degrees) {
    if (!parent_) {
        SetLocalEulerAngles(degrees);
        return;
    }
    SetRotation(math::Euler(degrees));
}

void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    MarkDirty();
}

Vector3 Transform::Position() const {
    UpdateWorld();
    // Column 3 of the matrix holds the translation.
    return Vector3(localToWorld_[3]);
}

void Transform::SetPosition(const Vector3& p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

Quaternion Transform::Rotation() const {
    UpdateWorld();
    return worldRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
    // World rotation is parent * local, so local is inverse(parent) * world.
    SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * q : q);
}

Vector3 Transform::LossyScale() const {
    UpdateWorld();
    return lossyScale_;
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

Vector3 Transform::Right() const {
    return Rotation() * Vector3(1, 0, 0);
}
Vector3 Transform::Up() const {
    return Rotation() * Vector3(0, 1, 0);
}
Vector3 Transform::Forward() const {
    return Rotation() * Vector3(0, 0, 1);
}

const Matrix4x4& Transform::LocalToWorldMatrix() const {
    UpdateWorld();
    return localToWorld_;
}
Matrix4x4 Transform::WorldToLocalMatrix() const {
    return glm::inverse(LocalToWorldMatrix());
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
    return math::MultiplyPoint(LocalToWorldMatrix(), p);
}
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return math::MultiplyPoint(WorldToLocalMatrix(), p);
}
Vector3 Transform::TransformDirection(const Vector3& d) const {
    // Applies rotation only, so the length is kept; TransformVector goes through the matrix and so
    // includes scale.
    return Rotation() * d;
}
Vector3 Transform::InverseTransformDirection(const Vector3& d) const {
    return glm::inverse(Rotation()) * d;
}
Vector3 Transform::TransformVector(const Vector3& v) const {
    return math::MultiplyVector(LocalToWorldMatrix(), v);
}

void Transform::Translate(const Vector3& delta, bool worldSpace) {
    // A local delta is rotated but not scaled, so its length is in world units either way.
    SetPosition(Position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const Vector3& eulerDegrees, bool worldSpace) {
    Quaternion r = math::Euler(eulerDegrees);
    // Multiplying on the left turns about the world axes, on the right about the transform's own
    // axes.
    if (worldSpace)
        SetRotation(r * Rotation());
    else
        SetLocalRotation(localRotation_ * r);
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
    Vector3 d = target - Position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
    if (math::SqrMagnitude(d) < 1e-12f) return;
    SetRotation(math::LookRotation(d, worldUp));
}

// --- hierarchy ---

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    // Setting the same parent again only moves the transform to the end of its siblings.
    if (parent == parent_) {
        SetAsLastSibling();
        return;
    }
    if (parent && (parent == this || parent->IsChildOf(*this))) return;  // would make a cycle
    if (parent && &parent->gameObject().scene() != &gameObject().scene()) return;

    // The world pose must be read before relinking, because the getters would otherwise compute it
    // under the new parent.
    Vector3 worldPos = Position();
    Quaternion worldRot = Rotation();
    Vector3 worldScale = LossyScale();

    Scene& scene = gameObject().scene();
    // A transform is listed either in its parent's children_ or among the scene roots, so it
    // leaves one list before joining the other.
    if (parent_)
        std::erase(parent_->children_, this);
    else
        scene.RemoveRoot(gameObject());
    parent_ = parent;
    if (parent_)
        parent_->children_.push_back(this);
    else
        scene.AddRoot(gameObject());

    if (worldPositionStays) {
        if (parent_) {
            localPosition_ = parent_->InverseTransformPoint(worldPos);
            localRotation_ = glm::normalize(glm::inverse(parent_->Rotation()) * worldRot);
            eulerHintValid_ = false;
            Vector3 ps = parent_->LossyScale();
            // World scale 6 under a parent scale of 3 gives local 2. An axis where the parent's
            // scale is 0 gets 0 instead of a division by zero.
            localScale_ = Vector3(ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                                  ps.z != 0 ? worldScale.z / ps.z : 0);
        } else {
            localPosition_ = worldPos;
            localRotation_ = worldRot;
            eulerHintValid_ = false;
            localScale_ = worldScale;
        }
    }
    // MarkDirty stops at a dirty transform, so the flag is cleared to make sure the walk reaches
    // the descendants, whose cached values still come from the old parent.
    dirty_ = false;
    MarkDirty();
    scene.RefreshActivation(gameObject());
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

int Transform::SiblingIndex() const {
    if (parent_) {
        auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
        return static_cast<int>(it - parent_->children_.begin());
    }
    const auto& roots = gameObject().scene().Roots();
    auto it = std::find(roots.begin(), roots.end(), &gameObject());
    return static_cast<int>(it - roots.begin());
}

namespace {
template <class T>
void MoveTo(std::vector<T*>& list, T* item, int index) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    list.erase(it);
    // The index counts positions after the item has been taken out: moving A to 1 in [A, B, C]
    // gives [B, A, C]. Negative values go to the front and values that are too large to the end.
    std::size_t at = index < 0 ? 0 : std::min(static_cast<std::size_t>(index), list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), item);
}
}  // namespace

void Transform::SetSiblingIndex(int index) {
    if (parent_)
        MoveTo(parent_->children_, this, index);
    else
        MoveTo(gameObject().scene().roots_, &gameObject(), index);
}

void Transform::SetAsLastSibling() {
    // Larger than any real sibling count; MoveTo clamps it to the end of the list.
    SetSiblingIndex(1 << 30);
}
void Transform::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    // The walk starts at this transform, so a transform counts as a child of itself.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Empty parts are skipped, so "/a//b" finds the same as "a/b", and an empty path returns
        // this transform.
        if (part.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* c : current->children_)
            if (c->IsAlive() && c->gameObject().Name() == part) {
                next = c;
                break;
            }
        // The first live child with a matching name is final. If two children are called "a" and
        // only the second has a "b", "a/b" gives null.
        if (!next) return nullptr;
        current = next;
    }
    return const_cast<Transform*>(current);
}

}  // namespace engine
