// game/framework/functions.h — static scene and list helpers, and the state machine's AddState.
//
// General tools of the framework: names and look-ups in the object tree, switching behaviours
// and layers over a subtree, collecting components, pruning lists, visibility against a camera,
// a volume tween, and the nearest of a list of transforms. None of them raises an error or logs.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"
#include "engine/tween/tween.h"
#include "game/framework/state_default.h"

namespace engine {
class AudioSource;
class Camera;
class MeshRenderer;
}  // namespace engine

class Functions {
public:
    Functions() = delete;

    // --- state machine ---
    /// Adds a record with the default condition and Handle, and the given entry and exit actions,
    /// under `stateId`. An id already present is refused: the existing record stays, one warning
    /// line is logged and false is returned.
    static bool AddState(StatesMap& statesMap, int stateId, engine::Action<> OnStart,
                         engine::Action<int> OnEnd);

    // --- the object tree ---
    /// The names from the root down to `go`, joined by "/" ("Level/Model/Hoof"); "" for null.
    static std::string GetFullName(const engine::GameObject* go);
    /// The first object named `name`, depth first from `parent` itself, inactive ones included.
    static engine::GameObject* FindObject(engine::GameObject* parent, std::string_view name);
    /// Sets the enabled flag of every behaviour on `content` and all its descendants (inactive
    /// ones included). Renderers and colliders are plain components and are left alone.
    static void SetActiveAllComponents(engine::GameObject* content, bool active);
    /// Adds `increment` to the sorting order of every renderer in `renders`. Any class with
    /// SortingOrder()/SetSortingOrder(int) will do (the engine has no sprite renderer; canvases
    /// sort this way). Null entries are skipped.
    template <class R>
    static void ChangeLayerForAll(const std::vector<R*>& renders, int increment) {
        for (R* r : renders)
            if (r) r->SetSortingOrder(r->SortingOrder() + increment);
    }
    /// Sets the layer of `obj`, then of each descendant, depth first.
    static void SetLayerRecursively(engine::GameObject* obj, int layer);
    /// The T components of `obj`, then those of each child in order, depth first (inactive
    /// children included).
    template <class T>
    static std::vector<T*> GetAllComponents(const engine::GameObject* obj) {
        return obj ? obj->GetComponentsInChildren<T>(true) : std::vector<T*>{};
    }
    /// Removes the null entries of `list` in place, keeping the order of the rest. For weak
    /// references (engine::Ref) a destroyed object reads as null too.
    template <class P>
    static void RemoveNull(std::vector<P>& list) {
        list.erase(std::remove_if(list.begin(), list.end(), [](const P& p) { return p == nullptr; }),
                   list.end());
    }

    // --- rendering and audio ---
    /// True when the renderer's world bounds are inside or cross all six planes of the camera's
    /// view frustum. False for a null camera or renderer.
    static bool IsObjectVisible(const engine::Camera* camera, const engine::MeshRenderer* renderer);
    /// Tweens the source's volume to `endValue` over `duration` seconds (default ease).
    static engine::Tween DOVolume(engine::AudioSource* audioSource, float endValue, float duration);

    // --- nearest transform ---
    // The core search walks `objects` in order, skips null and excluded entries, and keeps the
    // first candidate unless a later one is strictly nearer (3D distance): ties keep the earlier.
    /// The nearest of `objects` to the point; nullptr when none remains.
    static engine::Transform* FindNearest(const engine::Vector3& pointFrom,
                                          const std::vector<engine::Transform*>& objects,
                                          const std::vector<engine::Transform*>& exclude);
    /// The point lifted to z = 0; distances stay three-dimensional.
    static engine::Transform* FindNearest(const engine::Vector2& pointFrom,
                                          const std::vector<engine::Transform*>& objects,
                                          const std::vector<engine::Transform*>& exclude);
    /// From `obj`'s world position, `obj` itself always excluded.
    static engine::Transform* FindNearest(const engine::Transform* obj,
                                          const std::vector<engine::Transform*>& objects,
                                          const std::vector<engine::Transform*>& exclude);
    /// As above, or nullptr when the result is farther than `maxSearchDistance` from `obj` in x and
    /// y (z ignored); a distance equal to the limit is accepted.
    static engine::Transform* FindNearest(const engine::Transform* obj,
                                          const std::vector<engine::Transform*>& objects,
                                          float maxSearchDistance,
                                          const std::vector<engine::Transform*>& exclude);
    /// The T whose transform is nearest to `obj`, excluding `obj` and the transforms of `exclude`.
    template <class T>
    static T* FindNearest(const engine::Transform* obj, const std::vector<T*>& objects,
                          const std::vector<engine::Component*>& exclude) {
        std::vector<engine::Transform*> candidates;
        candidates.reserve(objects.size());
        for (T* o : objects) candidates.push_back(o ? &o->transform() : nullptr);
        std::vector<engine::Transform*> excluded;
        excluded.reserve(exclude.size());
        for (engine::Component* c : exclude)
            if (c) excluded.push_back(&c->transform());
        engine::Transform* nearest = FindNearest(obj, candidates, excluded);
        return nearest ? nearest->gameObject().template GetComponent<T>() : nullptr;
    }

private:
    static engine::Transform* Nearest(const engine::Vector3& pointFrom,
                                      const std::vector<engine::Transform*>& objects,
                                      const std::vector<const engine::Transform*>& excluded);
};
