// OBJ text: a mesh that passes its own validation, or an error.
#include <cstdint>

#include "engine/render/obj_mesh.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto mesh = engine::ParseObj(fuzz::Text(data, size), "fuzz", &error);
    if (!mesh && error.empty()) fuzz::Broken("no mesh and no error");
    if (mesh) {
        if (const std::string why = mesh->Validate(); !why.empty()) fuzz::Broken("an invalid mesh: " + why);
        if (mesh->indices.empty()) fuzz::Broken("a mesh without triangles");
    }
    return 0;
}
