/*
 * Stateless helpers for registering states, walking object hierarchies, testing visibility, fading
 * volume and finding the nearest transform. The hierarchy walks follow parent or child links and
 * accept a null start. The FindNearest overloads reduce their inputs to one search in Nearest,
 * differing in the start point, the exclusions and an optional distance limit.
 */
#include "game/framework/functions.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/frustum.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/kinds.h"

using engine::GameObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

bool Functions::AddState(StatesMap& statesMap, int stateId, engine::Action<> OnStart,
                         engine::Action<int> OnEnd) {
    StateDefault<> state;
    state.OnStart = std::move(OnStart);
    state.OnEnd = std::move(OnEnd);
    // emplace leaves an existing entry untouched, so a duplicate id drops the new callbacks and
    // returns false.
    if (!statesMap.emplace(stateId, std::move(state)).second) {
        engine::Log::Warning("Functions.AddState: state " + std::to_string(stateId) +
                             " is already registered; the first record stays");
        return false;
    }
    return true;
}

std::string Functions::GetFullName(const GameObject* go) {
    if (!go) return {};
    std::string name = go->Name();
    // Each ancestor is put in front, so a Button under Panel under Root gives Root/Panel/Button.
    for (const Transform* t = go->transform().Parent(); t; t = t->Parent())
        name = t->gameObject().Name() + "/" + name;
    return name;
}

// Depth-first search that tests the parent itself first. With duplicate names, a match deep in an
// early child wins over a later direct child.
GameObject* Functions::FindObject(GameObject* parent, std::string_view name) {
    if (!parent) return nullptr;
    if (parent->Name() == name) return parent;
    for (Transform* child : parent->transform().Children())
        if (GameObject* found = FindObject(&child->gameObject(), name)) return found;
    return nullptr;
}

void Functions::SetActiveAllComponents(GameObject* content, bool active) {
    if (!content) return;
    // Only the enabled flags of behaviours change; the objects' own active flags stay as they are.
    for (engine::Behaviour* b : content->GetComponentsInChildren<engine::Behaviour>(true))
        b->SetEnabled(active);
}

void Functions::SetLayerRecursively(GameObject* obj, int layer) {
    if (!obj) return;
    obj->SetLayer(layer);
    // A copy: a layer change never re-parents, but the walk should not depend on that.
    const std::vector<Transform*> children = obj->transform().Children();
    for (Transform* child : children) SetLayerRecursively(&child->gameObject(), layer);
}

bool Functions::IsObjectVisible(const engine::Camera* camera, const engine::MeshRenderer* renderer) {
    if (!camera || !renderer) return false;
    // This tests the bounding box against the view volume, so an object hidden behind another
    // still counts as visible.
    return camera->ViewFrustum().Intersects(renderer->WorldBounds());
}

engine::Tween Functions::DOVolume(engine::AudioSource* audioSource, float endValue, float duration) {
    if (!audioSource) return {};
    // The tween ends with the source, so the getter and setter only run while it lives.
    return engine::tween::To(
        audioSource, [audioSource] { return audioSource->Volume(); },
        [audioSource](float v) { audioSource->SetVolume(v); }, endValue, duration);
}

Transform* Functions::FindNearest(const Vector3& pointFrom, const std::vector<Transform*>& objects,
                                  const std::vector<Transform*>& exclude) {
    // Nearest takes const pointers so that the overload with a const obj can add it to the same
    // list.
    return Nearest(pointFrom, objects, std::vector<const Transform*>(exclude.begin(), exclude.end()));
}

Transform* Functions::Nearest(const Vector3& pointFrom, const std::vector<Transform*>& objects,
                              const std::vector<const Transform*>& excluded) {
    Transform* best = nullptr;
    float bestDistance = 0;
    for (Transform* candidate : objects) {
        if (!candidate || std::find(excluded.begin(), excluded.end(), candidate) != excluded.end()) continue;
        const float d = engine::math::Distance(candidate->Position(), pointFrom);
        // The null test lets the first eligible candidate in whatever its distance. The strict
        // comparison keeps the earlier of two equals: distances 5, 3, 3 pick the second.
        if (!best || d < bestDistance) {
            best = candidate;
            bestDistance = d;
        }
    }
    return best;
}

Transform* Functions::FindNearest(const Vector2& pointFrom, const std::vector<Transform*>& objects,
                                  const std::vector<Transform*>& exclude) {
    // The point is placed at z = 0 and distances stay three-dimensional, so a candidate at (3, 0,
    // 4) is 5 away from the origin.
    return FindNearest(Vector3(pointFrom.x, pointFrom.y, 0.0f), objects, exclude);
}

Transform* Functions::FindNearest(const Transform* obj, const std::vector<Transform*>& objects,
                                  const std::vector<Transform*>& exclude) {
    if (!obj) return nullptr;
    std::vector<const Transform*> excluded(exclude.begin(), exclude.end());
    // If obj is itself in the list, its distance of 0 would win, so it is excluded.
    excluded.push_back(obj);
    return Nearest(obj->Position(), objects, excluded);
}

Transform* Functions::FindNearest(const Transform* obj, const std::vector<Transform*>& objects,
                                  float maxSearchDistance, const std::vector<Transform*>& exclude) {
    Transform* nearest = FindNearest(obj, objects, exclude);
    // A null obj also ends here, since the search returns null for it, so obj can be read below.
    if (!nearest) return nullptr;
    const Vector3 a = nearest->Position();
    const Vector3 b = obj->Position();
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    // The limit measures x and y only: an offset of (3, 4, 10) counts as 5. A distance equal to
    // the limit is accepted.
    return std::sqrt(dx * dx + dy * dy) > maxSearchDistance ? nullptr : nearest;
}
