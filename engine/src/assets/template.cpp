// Templates: reading a tree document into its compiled form, resolving references inside it,
// and building copies of it.
#include "engine/assets/template.h"

#include <cassert>

#include "assets/template_impl.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/component_registry.h"
#include "engine/assets/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace engine {

// =============================================================================================
// The skeleton: names, hierarchy and component types of the tree, known before any field is
// read, so that references may point forward in the file.
// =============================================================================================

namespace detail {
// Compiler fills this tree in step with Template::Impl::nodes, so one index names the same object
// in both. The type pointers are borrowed: the component specs in Impl own the registered types,
// and the tree goes away with the Compiler.
struct TreeSkeleton {
    struct Node {
        std::string name;
        int parent = -1;
        std::vector<int> children;
        std::vector<const ComponentType*> types;  // [0] is the Transform
    };
    std::vector<Node> nodes;
    std::vector<int> roots;

    /// The node at `path` relative to `scopeRoot` (-1: the roots), or -1.
    int Resolve(int scopeRoot, std::string_view path) const {
        // With scopeRoot -1 this returns -1, the same value as a failed lookup. ResolveReference
        // looks at the path again to tell the two cases apart.
        if (path.empty() || path == ".") return scopeRoot;
        int current = scopeRoot;
        std::size_t start = 0;
        // "Tools/Spatula" takes two rounds: the slash at 5 gives "Tools" and start 6, then no
        // slash is left and "Spatula" is looked up below Tools. The test is <= so that "Tools/"
        // also gets a second round, with an empty segment, and fails unless a child has an empty
        // name.
        while (start <= path.size()) {
            const std::size_t slash = path.find('/', start);
            const std::string_view segment =
                path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
            // The search begins one level below the scope, so a path inside a template leaves out
            // the name of the template root, while a path in a scene starts with the name of a
            // root.
            const std::vector<int>& candidates =
                current < 0 ? roots : nodes[static_cast<std::size_t>(current)].children;
            int found = -1;
            // Siblings may share a name: the first in document order wins and the search does not
            // back up, so "A/B" fails when only the second A has a B.
            for (int c : candidates) {
                if (nodes[static_cast<std::size_t>(c)].name == segment) {
                    found = c;
                    break;
                }
            }
            if (found < 0) return -1;
            current = found;
            if (slash == std::string_view::npos) break;
            start = slash + 1;
        }
        return current;
    }
};
}  // namespace detail

// The result holds indices, not pointers: a node and a slot in its component list, matching the
// rows that InstantiateAll fills in BuildContext. Slot 0 is the Transform; -1 means the object
// itself, when no matcher is given. Fail has to leave by throwing, since the code after each check
// uses what was checked.
TreeTarget ReadContext::ResolveReference(const Json& value, ComponentMatcher matcher,
                                         const std::type_info& wanted) {
    if (!tree_) Fail("references to objects can be used only inside a template or a scene");
    std::string path;
    const Json* componentName = nullptr;
    if (value.IsString()) {
        path = value.AsString();
    } else if (value.IsObject() && value.Find("$ref")) {
        if (matcher)
            CheckKeys(value, {"$ref", "component"});
        else
            CheckKeys(value, {"$ref"});
        const Json& ref = *value.Find("$ref");
        if (!ref.IsString()) {
            Scope scope(*this, "$ref");
            FailExpected("a path", ref);
        }
        path = ref.AsString();
        componentName = value.Find("component");
        if (componentName && !componentName->IsString()) {
            Scope scope(*this, "component");
            FailExpected("a component type name", *componentName);
        }
    } else {
        FailExpected("a path (\"Tools/Spatula\"), {\"$ref\": path} or null", value);
    }

    const int node = tree_->Resolve(scopeRoot_, path);
    if (node < 0) {
        // An empty path is legal inside a template, where it means the root, but a scene has no
        // single object it could mean.
        if (scopeRoot_ < 0 && (path.empty() || path == "."))
            Fail("a scene has several roots: a path starts with the name of one of them");
        const std::string from = scopeRoot_ >= 0
                                     ? "below the template root \"" +
                                           tree_->nodes[static_cast<std::size_t>(scopeRoot_)].name + "\""
                                     : "among the scene roots";
        Fail("no object at path \"" + path + "\" " + from);
    }
    if (!matcher) return TreeTarget{node, -1};

    const auto& types = tree_->nodes[static_cast<std::size_t>(node)].types;
    const std::string shown = path.empty() || path == "." ? std::string("the root") : "\"" + path + "\"";
    // Tells two errors apart: the named component is present but of the wrong type, or it is not
    // on the object at all. Without a name, the first component the matcher accepts wins, with the
    // Transform tried before the others in file order.
    bool nameSeen = false;
    for (std::size_t k = 0; k < types.size(); ++k) {
        if (componentName && types[k]->name != componentName->AsString()) continue;
        nameSeen = true;
        if (matcher(*types[k])) return TreeTarget{node, static_cast<int>(k)};
    }
    if (componentName && nameSeen)
        Fail("component \"" + componentName->AsString() + "\" on " + shown + " is not a " + TypeName(wanted));
    std::string present;
    for (const ComponentType* t : types) present += (present.empty() ? "" : ", ") + t->name;
    if (componentName)
        Fail("object " + shown + " has no component \"" + componentName->AsString() +
             "\" (it has: " + present + ")");
    Fail("object " + shown + " has no component of type " + TypeName(wanted) + " (it has: " + present + ")");
}

// =============================================================================================
// Reading a tree document
// =============================================================================================

namespace {

// It needs a value of its own because -1 already means the scene roots. BuildNode swaps it for the
// node's index before storing or passing on the scope, so Resolve does not meet it.
constexpr int kScopeSelf = -2;  // the node being read becomes the root that its paths start from

// For "props/pan.json" the slash at 5 gives start 6 and the dot is at 9, so the result is "pan".
// In "v1.2/pan" the last dot lies before start and is ignored. Just the last extension goes:
// "pan.a.json" gives "pan.a".
std::string FileStem(const std::string& file) {
    std::size_t start = file.find_last_of('/');
    start = start == std::string::npos ? 0 : start + 1;
    std::size_t dot = file.find_last_of('.');
    if (dot == std::string::npos || dot < start) dot = file.size();
    return file.substr(start, dot - start);
}

// Works in two passes that share skeleton_ and pending_. BuildNode walks the documents, adds nodes
// and component specs and queues each component's JSON; CompileFields then turns the queue into
// setters. It may run only after BuildNode has seen every root, or references to later nodes would
// not resolve.
class Compiler {
public:
    Compiler(AssetDatabase* database, Template::Impl& out) : database_(database), out_(out) {}

    /// Reads the node object `j` (ctx points at it) under `parent`. `fileRoot`: `j` is the
    /// top of its file and may hold "type".
    int BuildNode(const Json& j, ReadContext& ctx, int parent, int scopeRoot, bool fileRoot,
                  const std::string& defaultName) {
        if (!j.IsObject()) ctx.FailExpected("an object (a scene object)", j);
        if (j.Find("$template")) return BuildNested(j, ctx, parent);
        if (fileRoot)
            ctx.CheckKeys(j, {"type", "name", "layer", "active", "transform", "components", "children"});
        else
            ctx.CheckKeys(j, {"name", "layer", "active", "transform", "components", "children"});

        // The node is added before its children are read, so a parent has a lower index than its
        // children. InstantiateAll depends on that order to find the parent object already built.
        const int index = AddNode(parent, defaultName);
        if (scopeRoot == kScopeSelf) scopeRoot = index;
        ReadCommon(j, ctx, index);

        if (const Json* components = j.Find("components")) {
            ReadContext::Scope scope(ctx, "components");
            if (!components->IsArray()) ctx.FailExpected("an array of components", *components);
            for (std::size_t k = 0; k < components->Size(); ++k) {
                ReadContext::Scope element(ctx, k);
                ReadComponent((*components)[k], ctx, index, scopeRoot);
            }
        }
        if (const Json* children = j.Find("children")) {
            ReadContext::Scope scope(ctx, "children");
            if (!children->IsArray()) ctx.FailExpected("an array of objects", *children);
            for (std::size_t k = 0; k < children->Size(); ++k) {
                ReadContext::Scope element(ctx, k);
                // Children get the scope and not this node's index, so a path means the same
                // wherever in the template it is written.
                BuildNode((*children)[k], ctx, index, scopeRoot, false, "GameObject");
            }
        }
        return index;
    }

    /// Reads every component's fields, now that the whole tree is known.
    void CompileFields() {
        for (const Pending& p : pending_) {
            // The reading contexts of the first pass have moved on by now, so the saved file and
            // pointer rebuild one for this component. Errors then name its own place, which may be
            // in a nested template's file.
            ReadContext ctx(database_, p.file, p.pointer);
            ctx.SetTree(&skeleton_, p.scopeRoot);
            Template::Impl::ComponentSpec& spec = out_.nodes[static_cast<std::size_t>(p.node)]
                                                      .components[static_cast<std::size_t>(p.component)];
            // "type" and "enabled" sit beside the fields in the same JSON object and were already
            // handled by ReadComponent.
            spec.fields = spec.type->description->Compile(*p.json, ctx, {"type", "enabled"}, spec.type->name);
        }
    }

    std::vector<int>& Roots() { return skeleton_.roots; }

private:
    // A component waiting for its fields. Node and component are kept as indices because both
    // vectors may still grow and move their elements. The JSON is borrowed from a document that
    // must stay alive until CompileFields: the one in Impl, or that of a nested template held by
    // keep_.
    struct Pending {
        int node;
        int component;
        std::string file;
        std::vector<std::string> pointer;
        const Json* json;
        int scopeRoot;
    };

    // The one place where both node lists grow, which keeps their indices equal. The Transform
    // goes into the skeleton's types but not into the spec list, hence the offset of one between
    // the two.
    int AddNode(int parent, const std::string& name) {
        const int index = static_cast<int>(out_.nodes.size());
        out_.nodes.emplace_back();
        out_.nodes.back().name = name;
        out_.nodes.back().parent = parent;
        skeleton_.nodes.emplace_back();
        skeleton_.nodes.back().name = name;
        skeleton_.nodes.back().parent = parent;
        skeleton_.nodes.back().types.push_back(&ComponentRegistry::TransformType());
        if (parent >= 0)
            skeleton_.nodes[static_cast<std::size_t>(parent)].children.push_back(index);
        else
            skeleton_.roots.push_back(index);
        return index;
    }

    // The reference holds only until the next AddNode, which may reallocate the vector.
    Template::Impl::Node& NodeAt(int index) { return out_.nodes[static_cast<std::size_t>(index)]; }

    /// name, layer, active and transform: what a node and a nested template's overrides share.
    void ReadCommon(const Json& j, ReadContext& ctx, int index) {
        // Each key that is absent leaves its value alone. That lets BuildNested call this a second
        // time on the same node, changing just what the outer document mentions. The name is
        // written twice because paths are matched against the skeleton while objects are created
        // from Impl.
        if (const Json* name = j.Find("name")) {
            ReadContext::Scope scope(ctx, "name");
            if (!name->IsString()) ctx.FailExpected("a string", *name);
            NodeAt(index).name = name->AsString();
            skeleton_.nodes[static_cast<std::size_t>(index)].name = name->AsString();
        }
        if (const Json* layer = j.Find("layer")) {
            ReadContext::Scope scope(ctx, "layer");
            int value = 0;
            ReadField(*layer, value, ctx);
            if (value < 0 || value > 31)
                ctx.Fail("expected a layer from 0 to 31, got " + std::to_string(value));
            NodeAt(index).layer = value;
        }
        if (const Json* active = j.Find("active")) {
            ReadContext::Scope scope(ctx, "active");
            ReadField(*active, NodeAt(index).active, ctx);
        }
        if (const Json* transform = j.Find("transform")) {
            ReadContext::Scope scope(ctx, "transform");
            ctx.CheckKeys(*transform, {"position", "rotation", "scale"});
            Template::Impl::Node& node = NodeAt(index);
            if (const Json* p = transform->Find("position")) {
                ReadContext::Scope inner(ctx, "position");
                ReadField(*p, node.position, ctx);
            }
            if (const Json* r = transform->Find("rotation")) {
                ReadContext::Scope inner(ctx, "rotation");
                ReadField(*r, node.rotation, ctx);
            }
            if (const Json* s = transform->Find("scale")) {
                ReadContext::Scope inner(ctx, "scale");
                if (s->IsNumber()) {
                    node.scale = Vector3(static_cast<float>(s->AsNumber()));
                } else {
                    // Checked here rather than left to ReadField, so that the message can mention
                    // the single-number form as well.
                    if (!s->IsArray()) ctx.FailExpected("a scale [x, y, z] or one number", *s);
                    ReadField(*s, node.scale, ctx);
                }
            }
        }
    }

    void ReadComponent(const Json& j, ReadContext& ctx, int index, int scopeRoot) {
        if (!j.IsObject()) ctx.FailExpected("a component object {\"type\": ...}", j);
        const Json* type = j.Find("type");
        if (!type) ctx.Fail("a component needs a \"type\"");
        Template::Impl::ComponentSpec spec;
        {
            ReadContext::Scope scope(ctx, "type");
            if (!type->IsString()) ctx.FailExpected("a component type name", *type);
            if (type->AsString() == "Transform")
                ctx.Fail("every object has its Transform already: use the object's \"transform\"");
            // Without a database there are no registered types, so any component fails below with
            // "registered: none". The shared pointer keeps the type alive as long as the template.
            spec.type = database_ ? database_->Components().Share(type->AsString()) : nullptr;
            if (!spec.type) {
                std::string names;
                if (database_)
                    for (const std::string& n : database_->Components().Names())
                        names += (names.empty() ? "" : ", ") + n;
                ctx.Fail("unknown component type \"" + type->AsString() +
                         "\" (registered: " + (names.empty() ? std::string("none") : names) + ")");
            }
        }
        if (const Json* enabled = j.Find("enabled")) {
            ReadContext::Scope scope(ctx, "enabled");
            // A type without a setEnabled function has nothing to apply the flag to, so the key is
            // refused even when its value is true.
            if (!spec.type->setEnabled)
                ctx.Fail(spec.type->name + " is not a behaviour and has no enabled flag of its own");
            bool value = true;
            ReadField(*enabled, value, ctx);
            spec.enabled = value ? 1 : 0;
        }
        Template::Impl::Node& node = NodeAt(index);
        // Queued before the spec is added, so size() is the index the spec is about to get. A
        // node's second component is stored as component 1, while its slot in the skeleton, after
        // the Transform, is 2.
        pending_.push_back(Pending{index, static_cast<int>(node.components.size()), ctx.File(),
                                   ctx.PointerTokens(), &j, scopeRoot});
        // Has to come before the move below, which leaves spec.type empty.
        skeleton_.nodes[static_cast<std::size_t>(index)].types.push_back(spec.type.get());
        node.components.push_back(std::move(spec));
    }

    int BuildNested(const Json& j, ReadContext& ctx, int parent) {
        // "components" and "children" are not among the keys: a nested template can be renamed,
        // moved or switched off here, but not extended.
        ctx.CheckKeys(j, {"$template", "name", "layer", "active", "transform"});
        std::shared_ptr<Template> nested;
        {
            ReadContext::Scope scope(ctx, "$template");
            const Json& id = *j.Find("$template");
            if (!id.IsString()) ctx.FailExpected("a template id", id);
            const AnyAsset asset = ctx.LoadAsset(id.AsString());
            nested = asset.As<Template>();
            if (!nested)
                ctx.Fail("asset \"" + id.AsString() + "\" is a " + asset.typeName + ", expected a Template");
            if (nested->impl().scene)
                ctx.Fail("asset \"" + id.AsString() + "\" is a Scene; only a Template can be nested");
        }
        // The queued components will point into this template's document, so it has to live until
        // CompileFields is done.
        keep_.push_back(nested);
        // Read again from the nested file, so that its own references resolve inside this copy.
        ReadContext inner(database_, nested->File());
        // The nested root becomes its own scope, so paths written in that file start there even
        // though its nodes now sit inside a larger tree. The nested template's compiled nodes are
        // not reused; only its document and root name are.
        const int index =
            BuildNode(*nested->impl().document, inner, parent, kScopeSelf, true, nested->RootName());
        // Runs after the nested file was read, so values given beside "$template" win. Renaming
        // the root here changes the paths that reach it from outside, but not the nested file's
        // own paths, which start below it.
        ReadCommon(j, ctx, index);
        return index;
    }

    AssetDatabase* database_;
    Template::Impl& out_;
    detail::TreeSkeleton skeleton_;
    std::vector<Pending> pending_;
    std::vector<std::shared_ptr<Template>> keep_;  // nested templates whose documents are read
};

}  // namespace

namespace detail {

// Keeps its own copy of the document, builds the whole tree, then compiles the fields. Database()
// may be null as long as the document has no components. An error leaves by exception, and the
// half-built Impl is freed with it.
std::shared_ptr<Template> ReadTemplateDocument(const Json& document, ReadContext& ctx, bool scene) {
    auto impl = std::make_unique<Template::Impl>();
    impl->file = ctx.File();
    impl->scene = scene;
    impl->document = std::make_shared<const Json>(document);
    Compiler compiler(ctx.Database(), *impl);
    // Read from the copy kept in the template: pending components point into it.
    const Json& doc = *impl->document;
    if (scene) {
        ctx.CheckKeys(doc, {"type", "roots"});
        const Json* roots = doc.Find("roots");
        if (!roots) ctx.Fail("a scene needs \"roots\": [objects]");
        ReadContext::Scope scope(ctx, "roots");
        if (!roots->IsArray()) ctx.FailExpected("an array of objects", *roots);
        for (std::size_t k = 0; k < roots->Size(); ++k) {
            ReadContext::Scope element(ctx, k);
            // The first -1 makes the node a root, the second makes its paths start among all scene
            // roots, so objects under different roots can refer to each other.
            compiler.BuildNode((*roots)[k], ctx, -1, -1, false, "GameObject");
        }
    } else {
        compiler.BuildNode(doc, ctx, -1, kScopeSelf, true, FileStem(ctx.File()));
    }
    compiler.CompileFields();
    impl->roots = compiler.Roots();
    // Only ownership moves: the Impl stays at its address, so the compiler's reference to it holds
    // until the function returns.
    return std::make_shared<Template>(std::move(impl));
}

}  // namespace detail

// =============================================================================================
// Template
// =============================================================================================

Template::Template(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Template::~Template() = default;

const std::string& Template::Id() const {
    return impl_->id;
}
const std::string& Template::File() const {
    return impl_->file;
}
std::size_t Template::NodeCount() const {
    return impl_->nodes.size();
}
// The result is a reference, so an index out of range needs a string that outlives the call.
const std::string& Template::RootName(std::size_t root) const {
    static const std::string none;
    if (root >= impl_->roots.size()) return none;
    return impl_->nodes[static_cast<std::size_t>(impl_->roots[root])].name;
}

// Reads the compiled form without changing it, so one template can be built many times; everything
// that belongs to a single copy is in the BuildContext. The steps run over the whole tree one
// after another, since a setter may point at any node, earlier or later. Returns the roots in
// document order.
std::vector<GameObject*> Template::InstantiateAll(Scene& scene, Transform* parent) const {
    const Impl& t = *impl_;
    const std::size_t n = t.nodes.size();
    BuildContext b;
    b.objects.resize(n);
    b.components.resize(n);
    std::vector<GameObject*> roots;
    {
        CreationScope scope(scene);
        // 1. Objects and components, parents first; nothing runs yet.
        for (std::size_t i = 0; i < n; ++i) {
            const Impl::Node& node = t.nodes[i];
            // A root goes under the caller's parent, which may be null. For other nodes the parent
            // object is already there, because its index is lower.
            Transform* under =
                node.parent < 0 ? parent : &b.objects[static_cast<std::size_t>(node.parent)]->transform();
            GameObject* go = scene.CreateGameObject(node.name, under);
            go->SetLayer(node.layer);
            Transform& transform = go->transform();
            transform.SetLocalPosition(node.position);
            transform.SetLocalRotation(node.rotation);
            transform.SetLocalScale(node.scale);
            b.objects[i] = go;
            b.components[i].reserve(node.components.size() + 1);
            // Slot 0 is the Transform here too, so the component index in a TreeTarget fits this
            // row directly. Spec k therefore ends up in slot k + 1.
            b.components[i].push_back(&transform);
            for (const Impl::ComponentSpec& spec : node.components)
                b.components[i].push_back(go->AddComponent(spec.type->create()));
            if (node.parent < 0) roots.push_back(go);
        }
        // 2. Field values, now that every reference target exists.
        for (std::size_t i = 0; i < n; ++i) {
            const Impl::Node& node = t.nodes[i];
            for (std::size_t k = 0; k < node.components.size(); ++k) {
                const Impl::ComponentSpec& spec = node.components[k];
                Component* c = b.components[i][k + 1];
                // The setters take an untyped pointer, so the type itself has to supply the
                // address they expect instead of the Component pointer being passed as it is.
                void* self = spec.type->self(c);
                for (const ErasedSetter& set : spec.fields) set(self, b);
                // -1 means the document gave no flag, and the component keeps the state its
                // constructor chose.
                if (spec.enabled >= 0 && spec.type->setEnabled) spec.type->setEnabled(c, spec.enabled != 0);
            }
        }
        // 3. Own active flags last, so that the creation walk sees the final tree.
        for (std::size_t i = 0; i < n; ++i)
            if (!t.nodes[i].active) b.objects[i]->SetActive(false);
        // Only roots are added, and this must happen before the block ends and the scope with it.
        for (GameObject* root : roots) scope.AddRoot(root);
    }
    return roots;
}

// The parent's scene is used before the current world's. Returns null when there is neither a
// parent nor a current world, or when the template has no roots. With several roots all are built,
// but only the first is returned.
GameObject* Instantiate(const Template& t, Transform* parent) {
    Scene* scene = nullptr;
    if (parent)
        scene = &parent->gameObject().scene();
    else if (World* world = World::Current())
        scene = &world->scene();
    if (!scene) return nullptr;
    std::vector<GameObject*> roots = t.InstantiateAll(*scene, parent);
    return roots.empty() ? nullptr : roots.front();
}

GameObject* Instantiate(const std::shared_ptr<Template>& t, Transform* parent) {
    return t ? Instantiate(*t, parent) : nullptr;
}

}  // namespace engine
