// engine/assets/asset_database.h — the content of one world: asset types, loading and sharing.
//
// The database is a per-world service (world.Service<AssetDatabase>()). It owns the component
// registry and the table of asset types, and loads assets from the content root:
//   an asset id is a path under the root without extension ("data/main", "levels/hoof_1");
//   the file is <root>/<id>.json, whose "type" member names the loader; when there is no .json,
//   <root>/<id>.<ext> for an extension with a registered file loader (an author's PNG, WAV...).
// Each asset is loaded once and shared (Load twice gives the same pointer); a failed load is
// remembered too and gives the same error again. Built-in types: "Template" (one object tree)
// and "Scene" (a tree with several roots). Data-asset classes register with RegisterDataAsset;
// other modules register their resource types (meshes, textures, clips, sounds made from
// parameters) with RegisterLoader. Loading happens at start-up or level changes, never per frame.
// Every entry point returns a Result: content errors never throw out of here.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/assets/component_registry.h"
#include "engine/assets/content_error.h"
#include "engine/assets/data_asset.h"
#include "engine/assets/fields.h"
#include "engine/assets/json.h"
#include "engine/assets/read_context.h"
#include "engine/assets/template.h"
#include "engine/core/world.h"

namespace engine {

class AssetDatabase final : public WorldService {
public:
    /// Reads a whole asset document (the object holding "type") into an asset.
    template <class T>
    using JsonLoader = std::function<std::shared_ptr<T>(const Json& document, ReadContext& ctx)>;
    /// Reads an asset from a file of a registered extension (its full path).
    template <class T>
    using FileLoader = std::function<std::shared_ptr<T>(const std::string& path, ReadContext& ctx)>;

    /// The content root starts as $STABLEHAND_CONTENT when set, else "content".
    explicit AssetDatabase(World& world);
    ~AssetDatabase() override;

    /// The database of the current world (created on first use), or nullptr without a world.
    static AssetDatabase* Current();

    /// Changes the content root and forgets every loaded asset.
    void SetContentRoot(std::string directory);

    ComponentRegistry& Components() { return components_; }
    const ComponentRegistry& Components() const { return components_; }

    /// Registers a data-asset class: files with "type": `typeName` make a T and read its fields.
    template <class T>
    void RegisterDataAsset(std::string typeName) {
        static_assert(std::is_base_of_v<DataAsset, T>, "RegisterDataAsset<T>: T must derive from DataAsset");
        static_assert(!std::is_abstract_v<T>, "RegisterDataAsset<T>: T must not be abstract");
        RegisterLoader<T>(std::move(typeName), [](const Json& document, ReadContext& ctx) {
            auto asset = std::make_shared<T>();
            ReadFields(document, *asset, ctx, {"type"});
            return asset;
        });
    }

    /// Registers the loader of asset type `typeName` (replacing an earlier one of that name).
    template <class T>
    void RegisterLoader(std::string typeName, JsonLoader<T> loader) {
        const std::string name = typeName;
        AddLoader(std::move(typeName), typeid(T),
                  [name, loader = std::move(loader)](const Json& document, ReadContext& ctx) {
                      return AnyAsset::From<T>(loader(document, ctx), name);
                  });
    }

    /// Registers the loader of files ending in "." + `extension` (without the dot).
    template <class T>
    void RegisterFileLoader(std::string extension, std::string typeName, FileLoader<T> loader) {
        const std::string name = typeName;
        AddFileLoader(std::move(extension), typeid(T), name,
                      [name, loader = std::move(loader)](const std::string& path, ReadContext& ctx) {
                          return AnyAsset::From<T>(loader(path, ctx), name);
                      });
    }

    /// The asset `id` as a T (shared, loaded once). Fails when the file is missing, wrong, or
    /// holds another type.
    template <class T>
    Result<std::shared_ptr<T>> Load(std::string_view id) {
        Result<AnyAsset> any = LoadAny(id);
        if (!any) return any.Error();
        if (std::shared_ptr<T> p = any->template As<T>()) return p;
        return TypeMismatch(*any, typeid(T));
    }
    /// The asset `id` whatever its type.
    Result<AnyAsset> LoadAny(std::string_view id);
    /// A template by id, or by file path when `idOrPath` ends in ".json".
    Result<std::shared_ptr<Template>> LoadTemplate(std::string_view idOrPath);
    /// Loads a scene file (by id or path, as LoadTemplate) and builds its roots, in file order, at
    /// the end of the world's scene. Nothing is built when loading fails.
    Result<std::vector<GameObject*>> LoadScene(std::string_view idOrPath);

    /// The file an id resolves to, or "" when there is none.
    std::string PathOf(std::string_view id) const;
    /// Forgets every loaded asset (those still referenced stay alive with their owners).
    void ClearCache();
    /// The registered name of a type (asset or component), else its C++ name.
    std::string TypeName(const std::type_info& type) const;

    // --- engine internal, for ReadContext ---
    /// Loads by id or throws the ContentError; `ctx` is where the reference was read.
    AnyAsset LoadForReference(const std::string& id, ReadContext& ctx);
    AnyAsset LoadInline(const Json& object, ReadContext& ctx);

private:
    using AnyJsonLoader = std::function<AnyAsset(const Json&, ReadContext&)>;
    using AnyFileLoader = std::function<AnyAsset(const std::string&, ReadContext&)>;
    struct Entry;
    void AddLoader(std::string typeName, const std::type_info& type, AnyJsonLoader loader);
    void AddFileLoader(std::string extension, const std::type_info& type, std::string typeName,
                       AnyFileLoader loader);
    ContentError TypeMismatch(const AnyAsset& asset, const std::type_info& wanted) const;
    /// Loads the asset of cache key `key` from `file` (throws ContentError).
    AnyAsset LoadKey(const std::string& key, const std::string& file, const std::string& id);
    AnyAsset ReadDocument(const Json& document, ReadContext& ctx);
    std::string ResolveFile(const std::string& id) const;

    World& world_;
    std::string root_;
    ComponentRegistry components_;
    std::map<std::string, AnyJsonLoader, std::less<>> loaders_;
    struct FileLoaderEntry {
        std::string extension;
        AnyFileLoader loader;
    };
    std::vector<FileLoaderEntry> fileLoaders_;
    std::map<std::type_index, std::string> typeNames_;
    std::map<std::string, std::unique_ptr<Entry>, std::less<>> cache_;
    std::vector<std::string> loading_;  // ids being loaded, outermost first (cycle detection)
};

/// Loads a scene into the current world (see AssetDatabase::LoadScene).
Result<std::vector<GameObject*>> LoadScene(std::string_view idOrPath);

}  // namespace engine
