// engine/assets/data_asset.h — the base of authored data assets, and a type-erased loaded asset.
//
// A data asset is a plain C++ object (tuning values, tool settings, sound sets, the level list)
// read from a JSON file under the content root through its class's field descriptions (see
// fields.h). Assets are loaded once per AssetDatabase and shared through std::shared_ptr; game
// code treats them as read-only at run time. Other shared resources (templates, meshes, textures,
// clips) need not derive from DataAsset: AnyAsset carries any of them with its exact type.
#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace engine {

class DataAsset {
public:
    DataAsset() = default;
    virtual ~DataAsset() = default;
    DataAsset(const DataAsset&) = default;
    DataAsset& operator=(const DataAsset&) = default;

    /// The asset id ("data/main"), or "" for an asset written inline inside another file.
    const std::string& AssetId() const { return assetId_; }

private:
    friend class AssetDatabase;
    std::string assetId_;
};

/// A loaded asset of any type. Data assets convert to any of their bases; other assets only to
/// the exact type they were registered with.
struct AnyAsset {
    std::shared_ptr<void> object;
    const std::type_info* type = nullptr;  // the exact type of *object
    std::shared_ptr<DataAsset> data;       // set when the asset is a DataAsset
    std::string typeName;                  // the registered type name ("MainData", "Template")
    std::string id;                        // "" when inline
    std::string file;                      // where it was read from

    explicit operator bool() const { return object != nullptr; }

    /// The asset as a T, or nullptr when it is not one.
    template <class T>
    std::shared_ptr<T> As() const {
        if constexpr (std::is_base_of_v<DataAsset, T>) {
            return std::dynamic_pointer_cast<T>(data);
        } else {
            if (type && *type == typeid(T)) return std::static_pointer_cast<T>(object);
            return nullptr;
        }
    }

    template <class T>
    static AnyAsset From(std::shared_ptr<T> p, std::string typeName) {
        AnyAsset a;
        if constexpr (std::is_base_of_v<DataAsset, T>) a.data = p;
        a.type = &typeid(T);
        a.object = std::move(p);
        a.typeName = std::move(typeName);
        return a;
    }
};

}  // namespace engine
