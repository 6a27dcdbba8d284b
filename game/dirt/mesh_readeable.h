// game/dirt/mesh_readeable.h — a probe that reports whether its object's mesh is readable.
//
// Sits beside the dirt models. At creation it takes the mesh of the MeshRenderer on its object and
// logs "{name}: {readable}". Meshes of this engine always keep their processor-side data (the
// render device uploads a copy), so a mesh found reads "True"; an object without a mesh gets one
// line saying so.
#pragma once

#include <memory>

#include "engine/assets/fields.h"
#include "engine/core/behaviour.h"
#include "engine/render/mesh.h"

class MeshReadeable : public engine::Behaviour {
public:
    /// The mesh found at creation (null without a renderer or mesh).
    const std::shared_ptr<engine::Mesh>& SharedMesh() const { return _mesh; }

    static void Describe(engine::TypeInfo<MeshReadeable>& t);

protected:
    void Awake() override;

private:
    std::shared_ptr<engine::Mesh> _mesh;
};
