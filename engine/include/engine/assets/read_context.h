// engine/assets/read_context.h — the state a field codec or loader reads content with.
//
// Reading content is split in two steps so that a template is checked once and instantiated
// many times cheaply:
//   compile  (load time): a codec turns a JSON value into a Setter, loading referenced assets and
//            resolving paths of references inside the tree; every content error happens here;
//   apply    (instantiate time): the Setter writes the value into a fresh object, with a
//            BuildContext that maps the tree's nodes to the objects just created.
// The ReadContext knows the file, the JSON pointer of the value being read (for error messages),
// the asset database and, inside a template or scene, the tree that references point into.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/assets/content_error.h"
#include "engine/assets/data_asset.h"
#include "engine/assets/json.h"
#include "engine/core/unique_function.h"

namespace engine {

class AssetDatabase;
class Component;
class GameObject;
struct ComponentType;

namespace detail {
struct TreeSkeleton;
}

/// The objects of a tree being instantiated, by node index (what setters of references read).
class BuildContext {
public:
    /// The object made for `node`, or nullptr outside a tree.
    GameObject* Object(int node) const;
    /// Component `index` of the object made for `node` (0 is its Transform).
    Component* ComponentAt(int node, int index) const;

    std::vector<GameObject*> objects;
    std::vector<std::vector<Component*>> components;
};

/// Writes a compiled value into a field of type T. Move-only: one is compiled per field type of
/// every described class, and a copyable callable would cost each of them a copy routine.
template <class T>
using Setter = UniqueFunction<void(T&, const BuildContext&)>;
/// Writes a compiled field into the object at the pointer (whose type the compiler knew).
using ErasedSetter = UniqueFunction<void(void*, const BuildContext&)>;

/// Where a reference inside a tree points: a node and, for a component, its index on the node.
struct TreeTarget {
    int node = -1;
    int component = -1;  // 0 is the Transform; -1 for a GameObject reference
};

class ReadContext {
public:
    /// `pointer` is the JSON pointer of the value about to be read, as unescaped tokens.
    ReadContext(AssetDatabase* database, std::string file, std::vector<std::string> pointer = {});

    const std::string& File() const { return file_; }
    /// The JSON pointer (RFC 6901) of the value being read; "" for the whole document.
    std::string Pointer() const;
    const std::vector<std::string>& PointerTokens() const { return pointer_; }
    AssetDatabase* Database() const { return database_; }

    /// Throws a ContentError naming the file, the current pointer and `message`.
    [[noreturn]] void Fail(const std::string& message) const;
    /// Fails with "expected <what>, got <a description of `got`>".
    [[noreturn]] void FailExpected(std::string_view what, const Json& got) const;

    /// Steps into a member or an element for as long as it lives (the pointer follows).
    class Scope {
    public:
        Scope(ReadContext& ctx, std::string key) : ctx_(ctx) { ctx_.pointer_.push_back(std::move(key)); }
        Scope(ReadContext& ctx, std::size_t index) : ctx_(ctx) {
            ctx_.pointer_.push_back(std::to_string(index));
        }
        ~Scope() { ctx_.pointer_.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ReadContext& ctx_;
    };

    /// Fails unless `object` is an object whose keys are all in `allowed` (keys starting with
    /// "//" are comments and always allowed).
    void CheckKeys(const Json& object, std::initializer_list<std::string_view> allowed) const;

    // --- assets ---
    /// The asset with this id, loaded through the database (cached). Fails when it is missing,
    /// when loading it fails (the error is passed on with a note naming this place), or when it
    /// is part of a cycle of references.
    AnyAsset LoadAsset(const std::string& id);
    /// An asset written inline here: an object with a "type" member, read by that type's loader.
    AnyAsset LoadInline(const Json& object);
    /// The registered name of a type, for messages ("SpatulaSettings"), else its C++ name.
    std::string TypeName(const std::type_info& type) const;

    // --- references inside the tree being compiled ---
    /// Tells whether a registered component type is (derived from) the referenced type.
    using ComponentMatcher = bool (*)(const ComponentType&);
    /// Resolves a reference: a path string, or {"$ref": path} with an optional "component": a
    /// registered type name choosing among several matches. `matcher` is nullptr for a
    /// GameObject reference. Fails when the path or the component is not found.
    TreeTarget ResolveReference(const Json& value, ComponentMatcher matcher, const std::type_info& wanted);

    /// Engine internal: the tree that paths resolve in, and the node they are relative to
    /// (-1: the roots of a scene).
    void SetTree(detail::TreeSkeleton* tree, int scopeRoot) {
        tree_ = tree;
        scopeRoot_ = scopeRoot;
    }

private:
    AssetDatabase* database_;
    std::string file_;
    std::vector<std::string> pointer_;
    detail::TreeSkeleton* tree_ = nullptr;
    int scopeRoot_ = -1;
};

}  // namespace engine
