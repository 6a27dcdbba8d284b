// The compiled form of a Template, shared by the template compiler and the asset database.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/component_type.h"
#include "engine/assets/json.h"
#include "engine/assets/read_context.h"
#include "engine/assets/template.h"
#include "engine/core/math.h"

namespace engine {

struct Template::Impl {
    struct ComponentSpec {
        std::shared_ptr<const ComponentType> type;
        int enabled = -1;  // -1: as constructed; 0/1: set
        std::vector<ErasedSetter> fields;
    };
    struct Node {
        std::string name;
        int parent = -1;  // index of the parent node; parents come before their children
        int layer = 0;
        bool active = true;
        Vector3 position{0};
        Quaternion rotation{1, 0, 0, 0};
        Vector3 scale{1};
        std::vector<ComponentSpec> components;
    };

    std::string id;
    std::string file;
    bool scene = false;                    // read from a "Scene" document
    std::shared_ptr<const Json> document;  // kept so that other templates can nest this one
    std::vector<Node> nodes;
    std::vector<int> roots;
};

namespace detail {

/// Reads a template document ("type": "Template", one root) or a scene document ("type":
/// "Scene", "roots": [...]). Throws ContentError.
std::shared_ptr<Template> ReadTemplateDocument(const Json& document, ReadContext& ctx, bool scene);

}  // namespace detail
}  // namespace engine
