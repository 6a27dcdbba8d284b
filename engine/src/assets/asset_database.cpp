// The asset database: ids to files, loaders by type name, the shared cache, cycle detection.
#include "engine/assets/asset_database.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "assets/template_impl.h"
#include "assets/type_name.h"

// The web build leaves the demangler out: it is large, and the names only make error lines nicer.
#if __has_include(<cxxabi.h>) && !defined(__EMSCRIPTEN__)
#include <cxxabi.h>
#define STABLEHAND_HAS_CXXABI 1
#endif

namespace engine {

namespace detail {
// With the demangler, __cxa_demangle allocates the buffer with malloc, so it is copied into a
// std::string and freed here; if it fails, or is not built in, the raw type_info name is returned.
std::string CppTypeName(const std::type_info& type) {
#ifdef STABLEHAND_HAS_CXXABI
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    if (status == 0 && name) {
        std::string out(name);
        std::free(name);
        return out;
    }
    std::free(name);
#endif
    return type.name();
}
}  // namespace detail

namespace {
bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Something is at `path` (a folder or a FIFO too: the reader then says what is wrong with it).
// Never opened here, so a FIFO cannot block the lookup.
bool FileExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

/// An id is a relative path of non-empty segments, without "." or ".." segments or backslashes.
bool ValidId(std::string_view id) {
    if (id.empty() || id.find('\\') != std::string_view::npos) return false;
    // Each pass checks one segment between slashes. "ui/icon" passes, while "/ui", "ui/" and
    // "ui//icon" each give an empty segment and fail.
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = id.find('/', start);
        const std::string_view segment =
            id.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}
}  // namespace

// What the cache holds for one key: a load in progress, a stored failure or a finished asset.
// LoadKey tests loading first, then error, and only then hands out the asset.
struct AssetDatabase::Entry {
    AnyAsset asset;
    std::optional<ContentError> error;
    bool loading = false;
};

AssetDatabase::AssetDatabase(World& world) : world_(world) {
    const char* env = std::getenv("STABLEHAND_CONTENT");
    root_ = env && *env ? env : "content";
    RegisterLoader<Template>("Template", [](const Json& document, ReadContext& ctx) {
        return detail::ReadTemplateDocument(document, ctx, false);
    });
    RegisterLoader<Template>("Scene", [](const Json& document, ReadContext& ctx) {
        return detail::ReadTemplateDocument(document, ctx, true);
    });
}

// Defaulted here because Entry, which the cache holds through unique_ptr, is complete only in this
// file.
AssetDatabase::~AssetDatabase() = default;

AssetDatabase* AssetDatabase::Current() {
    World* world = World::Current();
    return world ? &world->Service<AssetDatabase>() : nullptr;
}

void AssetDatabase::SetContentRoot(std::string directory) {
    while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
    root_ = std::move(directory);
    ClearCache();
}

void AssetDatabase::ClearCache() {
    // LoadKey keeps a reference to its entry for as long as it runs, so emptying the cache in the
    // middle of a load would leave that reference dangling. The call then does nothing.
    if (loading_.empty()) cache_.clear();
}

void AssetDatabase::AddLoader(std::string typeName, const std::type_info& type, AnyJsonLoader loader) {
    typeNames_.emplace(std::type_index(type), typeName);  // the first name given to a type stays
    loaders_[std::move(typeName)] = std::move(loader);
}

void AssetDatabase::AddFileLoader(std::string extension, const std::type_info& type, std::string typeName,
                                  AnyFileLoader loader) {
    typeNames_.emplace(std::type_index(type), std::move(typeName));
    // An extension has one loader; registering it again swaps the loader but keeps its place in
    // the list, which is the order ResolveFile tries extensions in.
    for (FileLoaderEntry& e : fileLoaders_) {
        if (e.extension == extension) {
            e.loader = std::move(loader);
            return;
        }
    }
    fileLoaders_.push_back(FileLoaderEntry{std::move(extension), std::move(loader)});
}

std::string AssetDatabase::TypeName(const std::type_info& type) const {
    auto it = typeNames_.find(std::type_index(type));
    if (it != typeNames_.end()) return it->second;
    if (const ComponentType* c = components_.Find(type)) return c->name;
    return detail::CppTypeName(type);
}

std::string AssetDatabase::ResolveFile(const std::string& id) const {
    const std::string base = root_ + "/" + id;
    // A .json file wins over other extensions. With root "content" and id "ui/logo",
    // "content/ui/logo.json" is tried first, then the registered extensions in order.
    if (FileExists(base + ".json")) return base + ".json";
    for (const FileLoaderEntry& e : fileLoaders_)
        if (FileExists(base + "." + e.extension)) return base + "." + e.extension;
    return "";
}

std::string AssetDatabase::PathOf(std::string_view id) const {
    if (!ValidId(id)) return "";
    return ResolveFile(std::string(id));
}

ContentError AssetDatabase::TypeMismatch(const AnyAsset& asset, const std::type_info& wanted) const {
    return ContentError(
        asset.file, "/type",
        "asset \"" + asset.id + "\" is a " + asset.typeName + ", expected a " + TypeName(wanted));
}

AnyAsset AssetDatabase::ReadDocument(const Json& document, ReadContext& ctx) {
    if (!document.IsObject()) ctx.FailExpected("an asset object with a \"type\"", document);
    const Json* type = document.Find("type");
    if (!type) ctx.Fail("missing \"type\" (the asset's class, such as \"Template\")");
    auto loader = loaders_.end();
    {
        // While this scope lives, failures point at the "type" member. It ends before the loader
        // is called, so the loader's own error pointers start from the asset object; that is why
        // the iterator is declared outside.
        ReadContext::Scope scope(ctx, "type");
        if (!type->IsString()) ctx.FailExpected("an asset type name", *type);
        loader = loaders_.find(type->AsString());
        if (loader == loaders_.end()) {
            std::string names;
            for (const auto& [name, fn] : loaders_) names += (names.empty() ? "" : ", ") + name;
            ctx.Fail("unknown asset type \"" + type->AsString() + "\" (registered: " + names + ")");
        }
    }
    return loader->second(document, ctx);
}

AnyAsset AssetDatabase::LoadKey(const std::string& key, const std::string& file, const std::string& id) {
    auto cached = cache_.find(key);
    if (cached != cache_.end()) {
        const Entry& e = *cached->second;
        if (e.loading) throw ContentError(file, "", "the asset refers back to itself");
        if (e.error) throw *e.error;
        return e.asset;
    }
    // Nested loads may add to cache_ while this one runs; the reference stays valid because the
    // Entry lives behind its own unique_ptr.
    Entry& entry = *cache_.emplace(key, std::make_unique<Entry>()).first->second;
    entry.loading = true;
    // loading_ is a stack of the keys being read, outermost first; LoadForReference finds cycles
    // in it, and ClearCache does nothing while it is not empty.
    loading_.push_back(key);
    try {
        ReadContext ctx(this, file);
        AnyAsset asset;
        if (EndsWith(file, ".json")) {
            const Json document = ReadJsonFile(file);
            asset = ReadDocument(document, ctx);
        } else {
            for (const FileLoaderEntry& e : fileLoaders_)
                if (EndsWith(file, "." + e.extension)) asset = e.loader(file, ctx);
        }
        if (!asset.object) throw ContentError(file, "", "the loader made no asset");
        asset.id = id;
        asset.file = file;
        if (asset.data) asset.data->assetId_ = id;
        if (asset.type && *asset.type == typeid(Template))
            static_cast<Template*>(asset.object.get())->impl_->id = id;
        entry.asset = asset;
        entry.loading = false;
        loading_.pop_back();
        return asset;
    } catch (const ContentError& error) {
        // Failures are cached as well: a later load of the key throws the stored error without
        // reading the file again, until ClearCache drops the entry.
        entry.error = error;
        entry.loading = false;
        loading_.pop_back();
        throw;
    }
}

AnyAsset AssetDatabase::LoadForReference(const std::string& id, ReadContext& ctx) {
    if (!ValidId(id))
        ctx.Fail("bad asset id \"" + id + "\" (expected a path under the content root, without extension)");
    // The search comes before LoadKey, which would report a repeat without the path that led to
    // it. If loading_ holds x, a, b and b refers to a, the message reads "a -> b -> a"; x is
    // outside the cycle.
    auto inProgress = std::find(loading_.begin(), loading_.end(), id);
    if (inProgress != loading_.end()) {
        std::string chain;
        for (auto it = inProgress; it != loading_.end(); ++it) chain += *it + " -> ";
        ctx.Fail("cycle of asset references: " + chain + id);
    }
    const bool cached = cache_.count(id) > 0;
    const std::string file = cached ? std::string() : ResolveFile(id);
    if (!cached && file.empty()) ctx.Fail("no asset \"" + id + "\" (no file " + root_ + "/" + id + ".json)");
    try {
        return LoadKey(id, file, id);
    } catch (ContentError& error) {
        // Each level adds its own note. If a refers to b and b to a broken c, c keeps the plain
        // error, b's entry gets it with one note, and a's with two.
        ContentError noted = error;
        noted.AddNote("referenced from " + ctx.File() + " at " +
                      (ctx.Pointer().empty() ? "/" : ctx.Pointer()));
        throw noted;
    }
}

AnyAsset AssetDatabase::LoadInline(const Json& object, ReadContext& ctx) {
    // An inline asset belongs to the document around it: it is not cached and gets no id here, and
    // its file is that document's.
    AnyAsset asset = ReadDocument(object, ctx);
    asset.file = ctx.File();
    return asset;
}

Result<AnyAsset> AssetDatabase::LoadAny(std::string_view id) {
    const std::string key(id);
    try {
        if (!ValidId(id))
            throw ContentError(root_ + "/" + key, "",
                               "bad asset id (expected a path under the content root, without extension)");
        // An entry of whatever state counts as cached here, a failed one too, so a known failure
        // is repeated without a look at the disk.
        const bool cached = cache_.count(key) > 0;
        const std::string file = cached ? std::string() : ResolveFile(key);
        if (!cached && file.empty())
            throw ContentError(root_ + "/" + key + ".json", "", "no such asset file");
        return LoadKey(key, file, key);
    } catch (const ContentError& error) {
        return error;
    }
}

Result<std::shared_ptr<Template>> AssetDatabase::LoadTemplate(std::string_view idOrPath) {
    // A ".json" ending marks a file path, used as it stands and not joined to the content root;
    // anything else is an asset id.
    if (!EndsWith(idOrPath, ".json")) return Load<Template>(idOrPath);
    const std::string path(idOrPath);
    try {
        if (!FileExists(path)) throw ContentError(path, "", "no such file");
        // The path serves as cache key and id, so the same file loaded by path and by id gives two
        // cache entries.
        AnyAsset asset = LoadKey(path, path, path);
        if (std::shared_ptr<Template> t = asset.As<Template>()) return t;
        return TypeMismatch(asset, typeid(Template));
    } catch (const ContentError& error) {
        return error;
    }
}

Result<std::vector<GameObject*>> AssetDatabase::LoadScene(std::string_view idOrPath) {
    Result<std::shared_ptr<Template>> scene = LoadTemplate(idOrPath);
    if (!scene) return scene.Error();
    return (*scene)->InstantiateAll(world_.scene(), nullptr);
}

Result<std::vector<GameObject*>> LoadScene(std::string_view idOrPath) {
    AssetDatabase* database = AssetDatabase::Current();
    if (!database) return ContentError(std::string(idOrPath), "", "no current world to load the scene into");
    return database->LoadScene(idOrPath);
}

}  // namespace engine
