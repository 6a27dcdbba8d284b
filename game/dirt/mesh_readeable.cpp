#include "game/dirt/mesh_readeable.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/mesh_renderer.h"

void MeshReadeable::Describe(engine::TypeInfo<MeshReadeable>&) {}

void MeshReadeable::Awake() {
    const engine::MeshRenderer* renderer = GetComponent<engine::MeshRenderer>();
    _mesh = renderer ? renderer->Mesh() : nullptr;
    if (!_mesh) {
        engine::Log::Info(gameObject().Name() + ": MeshReadeable found no mesh");
        return;
    }
    // The processor-side data always stays: the render device uploads a copy of it.
    engine::Log::Info(_mesh->name + ": True");
}
