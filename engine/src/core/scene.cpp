/*
 * Owns the scene's objects and drives their components through Awake, OnEnable, Start, the update
 * passes, OnDisable and OnDestroy. RefreshActivation, OnComponentAttached and
 * OnBehaviourEnabledChanged lead to Enable, which queues a Start; RunStarts then moves the
 * behaviour into updatables_, the list the update passes walk. Destroy only queues, EndOfFrame
 * carries the request out, and the dead wait in graveyard_ until EndOfFrame finds no pass running.
 * Callbacks can re-enter these methods, so state flags change before a callback runs and objects
 * are looked up again through Ref after it.
 */
#include "engine/core/scene.h"

#include <algorithm>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace engine {
namespace {
constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

// The subtree of `root`, children before their parent, siblings in order.
void CollectPostOrder(GameObject& root, std::vector<Ref<GameObject>>& out) {
    for (Transform* child : root.transform().Children()) CollectPostOrder(child->gameObject(), out);
    out.emplace_back(&root);
}

bool ComputeActiveInHierarchy(const GameObject& go) {
    // Reads the ActiveSelf flags up to the root, not the cached activeInHierarchy_:
    // RefreshActivation visits children first, when their ancestors' cached values are still old.
    for (const Transform* t = &go.transform(); t; t = t->Parent())
        if (!t->gameObject().ActiveSelf()) return false;
    return true;
}

bool IsComponentEnabled(const Component& c) {
    return !c.IsBehaviour() || static_cast<const Behaviour&>(c).Enabled();
}

std::vector<Ref<Component>> SnapshotComponents(const GameObject& go) {
    std::vector<Ref<Component>> out;
    out.reserve(go.Components().size());
    for (auto& c : go.Components()) out.emplace_back(c.get());
    return out;
}

// A walk's share of a buffer that nested walks (callbacks activating other objects) share too:
// each appends past the end, walks its own index range and cuts the buffer back when done, so
// an outer walk's entries survive and the storage is kept for the next walk.
template <class T>
class WalkRange {
public:
    // Construct before appending: the current size becomes the start of this walk's share. If an
    // outer walk holds entries 0 to 4, a nested one starts at 5.
    explicit WalkRange(std::vector<T>& buffer) : buffer_(buffer), begin_(buffer.size()) {}
    // Cuts everything from begin_ on, which is right only while walks end in the reverse order of
    // their start, as scopes do.
    ~WalkRange() { buffer_.erase(buffer_.begin() + static_cast<std::ptrdiff_t>(begin_), buffer_.end()); }
    WalkRange(const WalkRange&) = delete;
    WalkRange& operator=(const WalkRange&) = delete;

    /// Marks the end of this walk's entries, once they are appended.
    void Close() { end_ = buffer_.size(); }
    std::size_t begin() const { return begin_; }
    // Fixed by Close, so growth of the buffer in a nested walk does not lengthen this one.
    std::size_t end() const { return end_; }
    /// Read by index each time: a nested walk may move the storage.
    T& operator[](std::size_t i) { return buffer_[i]; }

private:
    std::vector<T>& buffer_;
    std::size_t begin_;
    std::size_t end_ = 0;
};

void AppendComponents(const GameObject& go, std::vector<Ref<Component>>& out) {
    for (auto& c : go.Components()) out.emplace_back(c.get());
}
}  // namespace

Scene::Scene(World& world) : world_(world) {}

Scene::~Scene() {
    Clear();
}

GameObject* Scene::CreateGameObject(std::string name, Transform* parent) {
    // A dead parent, or one from another scene, is ignored and the object becomes a root.
    if (parent && (!parent->IsAlive() || &parent->gameObject().scene() != this)) parent = nullptr;
    std::unique_ptr<GameObject> owned(new GameObject(*this, std::move(name)));
    GameObject* go = owned.get();
    // DestroyObjectNow uses this index to find the owning slot without a search, so it must follow
    // each move within objects_.
    go->storageIndex_ = objects_.size();
    objects_.push_back(std::move(owned));

    std::unique_ptr<Transform> t(new Transform());
    t->gameObject_ = go;
    go->transform_ = t.get();
    // The Transform goes in directly, not through Attach, so its Awake comes from an activation
    // walk.
    go->components_.push_back(std::move(t));
    if (parent) {
        go->transform_->parent_ = parent;
        parent->children_.push_back(go->transform_);
    } else {
        roots_.push_back(go);
    }
    if (!InCreation()) RefreshActivation(*go);
    return go;
}

GameObject* Scene::Find(std::string_view path) const {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        if (!part.empty()) parts.push_back(part);
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    if (parts.empty()) return nullptr;
    auto matches = [&](const GameObject& go) {
        // Compares path parts from last to first while climbing the parents. The first part need
        // not be a root: B/C also finds the C in A/B/C.
        const Transform* t = &go.transform();
        for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
            if (!t || t->gameObject().Name() != *it) return false;
            t = t->Parent();
        }
        return true;
    };
    // Depth first, parents before children, active objects only.
    std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        // An inactive object hides its whole subtree, since its children are never pushed.
        if (!go->IsAlive() || !go->ActiveInHierarchy()) continue;
        if (matches(*go)) return go;
        const auto& children = go->transform().Children();
        // Pushed in reverse so that the first sibling is popped first.
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    return nullptr;
}

// --- life cycle -------------------------------------------------------------------------------

void Scene::EndCreation(const std::vector<GameObject*>& roots) {
    for (GameObject* go : roots) pendingCreationRoots_.emplace_back(go);
    if (creationDepth_ > 0) --creationDepth_;
    if (creationDepth_ > 0) return;  // the outermost scope runs the walk, for its nested scopes too
    std::vector<Ref<GameObject>> refs;
    // Taken out first, because callbacks in the walk may open a creation scope of their own and
    // refill the list.
    refs.swap(pendingCreationRoots_);
    for (auto& r : refs)
        if (GameObject* go = r.Get()) RefreshActivation(*go);
}

void Scene::RefreshActivation(GameObject& root) {
    if (InCreation()) return;
    WalkRange<Ref<GameObject>> order(walkObjects_);
    CollectPostOrder(root, walkObjects_);
    order.Close();
    for (std::size_t i = order.begin(); i < order.end(); ++i) {
        GameObject* go = order[i].Get();
        if (!go) continue;
        const bool now = ComputeActiveInHierarchy(*go);
        if (now == go->activeInHierarchy_) continue;
        // Stored before the callbacks so that they, and nested walks, see the new state and do not
        // repeat this change.
        go->activeInHierarchy_ = now;
        WalkRange<Ref<Component>> components(walkComponents_);
        AppendComponents(*go, walkComponents_);
        components.Close();
        if (now) {
            go->everActive_ = true;
            for (std::size_t k = components.begin(); k < components.end(); ++k) {
                Component* c = components[k].Get();
                if (!c || !go->activeInHierarchy_) continue;
                if (!c->awoken_) {
                    c->awoken_ = true;
                    c->Awake();
                }
                // Awake may have destroyed the component or switched the object off, so both are
                // checked again before OnEnable.
                if (components[k].Get() && go->activeInHierarchy_ && IsComponentEnabled(*c)) Enable(*c);
            }
        } else {
            for (std::size_t k = components.begin(); k < components.end(); ++k) {
                Component* c = components[k].Get();
                if (!c) continue;
                // Every behaviour's routines stop, enabled or not (a disabled one may run routines).
                if (c->IsBehaviour()) static_cast<Behaviour*>(c)->StopAllRoutines();
                if (c->enabledLive_) Disable(*c);
            }
        }
    }
}

void Scene::OnComponentAttached(Component& c) {
    if (InCreation()) return;
    GameObject& go = c.gameObject();
    // On an inactive object Awake waits until RefreshActivation switches the object on.
    if (!go.activeInHierarchy_) return;
    Ref<Component> ref(&c);
    c.awoken_ = true;
    c.Awake();
    if (ref.Get() && go.activeInHierarchy_ && IsComponentEnabled(c)) Enable(c);
}

void Scene::OnBehaviourEnabledChanged(Behaviour& b) {
    // Before Awake, or on an inactive object, only the stored flag matters; the walk that
    // activates the object reads it later.
    if (InCreation() || !b.awoken_ || !b.gameObject().activeInHierarchy_) return;
    if (b.Enabled())
        Enable(b);
    else
        Disable(b);
}

void Scene::Enable(Component& c) {
    if (c.enabledLive_) return;
    // enabledLive_ keeps OnEnable and OnDisable paired: it is set before the call, so a callback
    // that enables again returns at the test above.
    c.enabledLive_ = true;
    if (c.IsBehaviour()) {
        auto& b = static_cast<Behaviour&>(c);
        // startQueued_ stops a behaviour turned off and on before RunStarts from being queued
        // twice; started_ rules out a second Start later.
        if (!b.started_ && !b.startQueued_) {
            b.startQueued_ = true;
            startQueue_.emplace_back(&b);
        }
    }
    c.OnEnable();
}

void Scene::Disable(Component& c) {
    if (!c.enabledLive_) return;
    c.enabledLive_ = false;
    c.OnDisable();
}

// --- frame passes -----------------------------------------------------------------------------

void Scene::RunStarts() {
    // Behaviours enabled during these Starts wait for the next frame. The batch's storage is kept
    // for the next frame's; a nested call (from a Start) takes a buffer of its own.
    std::vector<Ref<Behaviour>> nested;
    std::vector<Ref<Behaviour>>& queue = startBatch_.empty() ? startBatch_ : nested;
    queue.swap(startQueue_);
    struct ClearBatch {
        std::vector<Ref<Behaviour>>& q;
        ~ClearBatch() { q.clear(); }
    } clearAfter{queue};
    for (std::size_t i = 0; i < queue.size(); ++i) {
        Behaviour* b = queue[i].Get();
        if (!b) continue;
        // Cleared even if the behaviour is then skipped, so that Enable can queue it again when it
        // is next switched on.
        b->startQueued_ = false;
        if (b->started_ || !b->enabledLive_ || !b->IsActiveAndEnabled()) continue;
        b->started_ = true;
        b->updateSlot_ = updatables_.size();
        // Joins the list before Start, so a behaviour destroyed inside its own Start has a slot
        // for DestroyComponentNow to clear.
        updatables_.push_back(b);
        b->Start();
    }
}

template <class F>
void Scene::ForEachUpdatable(F&& fn) {
    ++passDepth_;
    // By index, with the size read each time, because a callback may append to updatables_ and
    // move its storage.
    for (std::size_t i = 0; i < updatables_.size(); ++i) {
        Behaviour* b = updatables_[i];
        if (b && b->IsActiveAndEnabled()) fn(*b);
    }
    --passDepth_;
    CompactUpdatables();
}

void Scene::RunFixedUpdate() {
    ForEachUpdatable([](Behaviour& b) { b.FixedUpdate(); });
}
void Scene::RunUpdate() {
    ForEachUpdatable([](Behaviour& b) { b.Update(); });
}
void Scene::RunLateUpdate() {
    ForEachUpdatable([](Behaviour& b) { b.LateUpdate(); });
}

void Scene::CompactUpdatables() {
    // Renumbering during a pass would shift entries under its index, so holes stay until the
    // outermost pass ends.
    if (passDepth_ > 0 || !updatablesHaveHoles_) return;
    std::erase(updatables_, nullptr);
    for (std::size_t i = 0; i < updatables_.size(); ++i) updatables_[i]->updateSlot_ = i;
    updatablesHaveHoles_ = false;
}

// --- destruction ------------------------------------------------------------------------------

void Scene::Destroy(Object* object, float delaySeconds) {
    if (!object || !object->IsAlive()) return;
    // No delay means minus infinity, which is due at the next EndOfFrame whatever the clock reads;
    // a delay of 2 asked for at elapsed 10 falls due at 12.
    double due = delaySeconds > 0.0f ? world_.time().elapsed + static_cast<double>(delaySeconds)
                                     : -std::numeric_limits<double>::infinity();
    pendingDestroy_.push_back({Ref<Object>(object), due});
}

void Scene::DestroyImmediate(Object* object) {
    if (!object || !object->IsAlive()) return;
    if (auto* go = dynamic_cast<GameObject*>(object)) {
        DestroyObjectNow(*go);
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (dynamic_cast<Transform*>(c)) {
            Log::Warning("A Transform cannot be destroyed on its own; destroy its GameObject instead.");
            return;
        }
        DestroyComponentNow(*c);
    }
}

void Scene::DestroyComponentNow(Component& c) {
    Ref<Component> ref(&c);
    if (c.enabledLive_) {
        if (c.IsBehaviour()) static_cast<Behaviour&>(c).StopAllRoutines();
        Disable(c);
    }
    // OnDisable may itself have destroyed c, in which case the rest is already done.
    if (!ref.Get()) return;
    // A component that never had Awake gets no OnDestroy.
    if (c.awoken_) {
        c.awoken_ = false;  // OnDestroy runs once
        c.OnDestroy();
    }
    if (!ref.Get()) return;
    if (c.IsBehaviour()) {
        auto& b = static_cast<Behaviour&>(c);
        // Again, for routines of a disabled behaviour and any that the callbacks started.
        b.StopAllRoutines();
        if (b.updateSlot_ != kNoSlot && b.updateSlot_ < updatables_.size() &&
            updatables_[b.updateSlot_] == &b) {
            // Set to null, not erased, because a pass may be walking the list; CompactUpdatables
            // closes the gap.
            updatables_[b.updateSlot_] = nullptr;
            updatablesHaveHoles_ = true;
        }
        b.updateSlot_ = kNoSlot;
    }
    c.MarkDestroyed();
    auto& list = c.gameObject_->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
    if (it != list.end()) {
        // Ownership moves to graveyard_, so c stays valid for callers further up the stack,
        // perhaps one of its own methods.
        graveyard_.push_back(std::move(*it));
        list.erase(it);
    }
    CompactUpdatables();
}

void Scene::DestroyObjectNow(GameObject& root) {
    if (root.beingDestroyed_) return;  // a callback below asked again
    std::vector<Ref<GameObject>> order;
    CollectPostOrder(root, order);
    Ref<GameObject> rootRef(&root);
    // The whole subtree is marked before any callback, so a nested DestroyObjectNow on one of
    // these objects returns at once.
    for (auto& ref : order) ref->beingDestroyed_ = true;

    // Callbacks first: children before their parent, each object's OnDisable calls, then OnDestroy.
    for (auto& ref : order) {
        GameObject* go = ref.Get();
        if (!go) continue;
        for (auto& cref : SnapshotComponents(*go)) {
            Component* c = cref.Get();
            if (!c || !c->enabledLive_) continue;
            if (c->IsBehaviour()) static_cast<Behaviour*>(c)->StopAllRoutines();
            Disable(*c);
        }
        for (auto& cref : SnapshotComponents(*go)) {
            Component* c = cref.Get();
            if (!c || !c->awoken_) continue;
            c->awoken_ = false;
            c->OnDestroy();
        }
    }
    GameObject* go = rootRef.Get();
    if (!go) return;

    // Detach the subtree as it stands now (callbacks may have moved objects in or out).
    if (Transform* parent = go->transform().Parent()) {
        std::erase(parent->children_, &go->transform());
        go->transform_->parent_ = nullptr;
        parent->MarkDirty();
    } else {
        RemoveRoot(*go);
    }
    order.clear();
    CollectPostOrder(*go, order);
    for (auto& ref : order) {
        GameObject* dead = ref.Get();
        if (!dead) continue;
        dead->activeInHierarchy_ = false;
        for (auto& c : dead->components_) {
            if (c->IsBehaviour()) {
                auto& b = static_cast<Behaviour&>(*c);
                b.StopAllRoutines();
                if (b.updateSlot_ != kNoSlot && b.updateSlot_ < updatables_.size() &&
                    updatables_[b.updateSlot_] == &b) {
                    updatables_[b.updateSlot_] = nullptr;
                    updatablesHaveHoles_ = true;
                }
                b.updateSlot_ = kNoSlot;
            }
            c->MarkDestroyed();
        }
        dead->MarkDestroyed();
        // Swap-remove from storage into the graveyard; memory goes at the end of the frame.
        std::size_t idx = dead->storageIndex_;
        graveyard_.push_back(std::move(objects_[idx]));
        // With 5 objects and idx 1, the object in slot 4 moves to slot 1 and its storageIndex_
        // becomes 1; when idx is the last slot there is nothing to move, only the pop.
        if (idx + 1 != objects_.size()) {
            objects_[idx] = std::move(objects_.back());
            objects_[idx]->storageIndex_ = idx;
        }
        objects_.pop_back();
    }
    CompactUpdatables();
}

void Scene::AddRoot(GameObject& go) {
    roots_.push_back(&go);
}
void Scene::RemoveRoot(GameObject& go) {
    std::erase(roots_, &go);
}

void Scene::EndOfFrame() {
    // Destruction may request more destruction; keep going until nothing due is left.
    for (int round = 0; round < 64 && !pendingDestroy_.empty(); ++round) {
        const double now = world_.time().elapsed;
        std::vector<PendingDestroy> due;
        std::vector<PendingDestroy> later;
        for (auto& p : pendingDestroy_) {
            if (!p.object.Get()) continue;
            (p.dueTime <= now + 1e-9 ? due : later).push_back(p);  // same tolerance as fixed steps
        }
        // Swapped before destroying, so requests made by callbacks land in pendingDestroy_ and are
        // seen in the next round; what is left after 64 rounds waits for a later call.
        pendingDestroy_.swap(later);
        if (due.empty()) break;
        for (auto& p : due) DestroyImmediate(p.object.Get());
    }
    // During a pass a destroyed behaviour's method may still be on the stack, so the memory is
    // kept.
    if (passDepth_ == 0) graveyard_.clear();
}

void Scene::Clear() {
    // OnDestroy may create new roots, so the list is taken again each round, up to 64 times.
    for (int round = 0; round < 64 && !roots_.empty(); ++round) {
        std::vector<Ref<GameObject>> roots(roots_.begin(), roots_.end());
        for (auto& r : roots)
            if (GameObject* go = r.Get()) DestroyObjectNow(*go);
    }
    pendingDestroy_.clear();
    startQueue_.clear();
    graveyard_.clear();
}

void Destroy(Object* object, float delaySeconds) {
    if (!object || !object->IsAlive()) return;
    // Finds the scene through the object itself; anything that is neither a GameObject nor a
    // Component is ignored.
    if (auto* go = dynamic_cast<GameObject*>(object))
        go->scene().Destroy(object, delaySeconds);
    else if (auto* c = dynamic_cast<Component*>(object))
        c->gameObject().scene().Destroy(object, delaySeconds);
}

void DestroyImmediate(Object* object) {
    if (!object || !object->IsAlive()) return;
    if (auto* go = dynamic_cast<GameObject*>(object))
        go->scene().DestroyImmediate(object);
    else if (auto* c = dynamic_cast<Component*>(object))
        c->gameObject().scene().DestroyImmediate(object);
}

}  // namespace engine
