// engine/assets/template.h — a compiled object tree (a level template, a prefab, a scene file).
//
// A Template is read and checked once, when it is loaded (AssetDatabase): its objects, their
// transforms, components and field values, with every asset it refers to loaded and every path
// of a reference inside the tree resolved. Instantiating it is then only building: fresh objects,
// their components with those values, and references pointing into the new copy (never into the
// template or another copy). The whole tree is built inside a CreationScope, so no life-cycle
// call runs until it is complete; when the scope closes, each object active in hierarchy gets
// Awake then OnEnable on its components, children before their parent (see scene.h).
// Templates are shared assets, read-only once loaded.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;
class Scene;
class Transform;

class Template {
public:
    struct Impl;
    explicit Template(std::unique_ptr<Impl> impl);
    ~Template();
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;

    /// The asset id ("levels/hoof_1"); "" for a template written inline in another file.
    const std::string& Id() const;
    /// The file it was read from.
    const std::string& File() const;
    /// Objects in the whole tree, nested templates included.
    std::size_t NodeCount() const;
    const std::string& RootName(std::size_t root = 0) const;

    /// Builds a copy of every root under `parent` (nullptr: as new roots of `scene`), in order,
    /// then runs the creation walk. Returns the new roots.
    std::vector<GameObject*> InstantiateAll(Scene& scene, Transform* parent = nullptr) const;

    const Impl& impl() const { return *impl_; }

private:
    friend class AssetDatabase;
    std::unique_ptr<Impl> impl_;
};

/// Builds a copy of `t` under `parent` (nullptr: a new root of the current world's scene) with the
/// template's own local position, rotation and scale, and runs its life cycle. Returns its (first)
/// root; nullptr when there is no current world.
GameObject* Instantiate(const Template& t, Transform* parent = nullptr);
/// As above; nullptr for an empty reference.
GameObject* Instantiate(const std::shared_ptr<Template>& t, Transform* parent = nullptr);

}  // namespace engine
