// engine/physics/content_types.h — the physics classes that content files can name.
//
// Registers the components SphereCollider, BoxCollider, MeshCollider and Rigidbody with a
// world's asset database, so templates and scenes can put them on objects. The field
// descriptions live in content_types.cpp; the object's layer is part of the template format
// itself. The codec of LayerMask fields (layer_mask_codec.h) is defined beside them. Called
// once at start-up (RegisterEngineContentTypes does it for the host).
#pragma once

namespace engine {

class AssetDatabase;

/// Registers the physics components with `db`'s component registry.
void RegisterPhysicsContentTypes(AssetDatabase& db);

}  // namespace engine
