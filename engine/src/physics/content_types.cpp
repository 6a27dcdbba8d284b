// Field descriptions of the physics components and their registration.
//
// Shape parameters go through the setters, so a collider built from content is in the same state
// as one set up by code (and out-of-range values are corrected the same way).
#include "engine/physics/content_types.h"

#include <cstdint>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/assets/fields.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/layer_mask_codec.h"
#include "engine/physics/mesh_bvh.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/skinned_mesh_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace engine {

/// A mesh collider's "mesh": the Mesh asset, and its tree built as the content is read.
template <>
struct Codec<MeshCollider::ContentMesh> {
    static void Read(const Json& j, MeshCollider::ContentMesh& out, ReadContext& ctx) {
        Codec<std::shared_ptr<const Mesh>>::Read(j, out.mesh, ctx);
        out.tree = MeshBvh::ForMesh(out.mesh);
    }
};

/// A skinned collider's "mesh": the Mesh asset, and its split built as the content is read.
template <>
struct Codec<SkinnedMeshCollider::ContentMesh> {
    static void Read(const Json& j, SkinnedMeshCollider::ContentMesh& out, ReadContext& ctx) {
        Codec<std::shared_ptr<const Mesh>>::Read(j, out.mesh, ctx);
        out.split = SkinnedMeshBvh::ForMesh(out.mesh);
    }
};

void Codec<LayerMask>::Read(const Json& j, LayerMask& out, ReadContext& ctx) {
    if (j.IsArray()) {
        LayerMask mask;
        for (std::size_t i = 0; i < j.Size(); ++i) {
            ReadContext::Scope scope(ctx, i);
            int layer = 0;
            if (!j[i].IsNumber()) ctx.FailExpected("a layer number from 0 to 31", j[i]);
            ReadField(j[i], layer, ctx);
            if (layer < 0 || layer >= kLayerCount)
                ctx.Fail("expected a layer from 0 to 31, got " + std::to_string(layer));
            mask = mask.With(layer);
        }
        out = mask;
        return;
    }
    if (!j.IsNumber())
        ctx.FailExpected("a layer mask (an integer of bits, or an array of layer numbers 0..31)", j);
    std::uint32_t bits = 0;
    ReadField(j, bits, ctx);
    out = LayerMask(bits);
}

void SphereCollider::Describe(TypeInfo<SphereCollider>& t) {
    t.Property("center", &SphereCollider::SetCenter);
    t.Property("radius", &SphereCollider::SetRadius);
}

void BoxCollider::Describe(TypeInfo<BoxCollider>& t) {
    t.Property("center", &BoxCollider::SetCenter);
    t.Property("size", &BoxCollider::SetSize);
}

void MeshCollider::Describe(TypeInfo<MeshCollider>& t) {
    // Through the setter, which fetches the mesh's shared BVH: the one the content holds.
    t.Property("mesh", &MeshCollider::SetContentMesh);
}

void SkinnedMeshCollider::Describe(TypeInfo<SkinnedMeshCollider>& t) {
    t.Field("renderer", &SkinnedMeshCollider::renderer_);
    // Through the setter, which keeps the split built as the content was read.
    t.Property("mesh", &SkinnedMeshCollider::SetContentMesh);
}

void Rigidbody::Describe(TypeInfo<Rigidbody>& t) {
    t.Property("mass", &Rigidbody::SetMass);
    t.Property("kinematic", &Rigidbody::SetIsKinematic);
    t.Property("useGravity", &Rigidbody::SetUseGravity);
    t.Property("velocity", &Rigidbody::SetVelocity);
    t.Property("angularVelocity", &Rigidbody::SetAngularVelocity);
    t.Property("drag", &Rigidbody::SetDrag);
    t.Property("angularDrag", &Rigidbody::SetAngularDrag);
    t.Property("inertiaTensor", &Rigidbody::SetInertiaTensor);
}

void RegisterPhysicsContentTypes(AssetDatabase& db) {
    ComponentRegistry& c = db.Components();
    c.Register<SphereCollider>("SphereCollider");
    c.Register<BoxCollider>("BoxCollider");
    c.Register<MeshCollider>("MeshCollider");
    c.Register<SkinnedMeshCollider>("SkinnedMeshCollider");
    c.Register<Rigidbody>("Rigidbody");
}

}  // namespace engine
