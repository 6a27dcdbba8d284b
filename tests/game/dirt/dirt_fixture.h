// tests/game/dirt/dirt_fixture.h — a world with tuning data and a textured quad to paint on.
#pragma once

#include <memory>
#include <string>

#include "engine/assets/fields.h"
#include "engine/assets/json.h"
#include "engine/assets/read_context.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_primitives.h"
#include "engine/render/texture.h"
#include "game/framework/main_data.h"
#include "support/test_world.h"

namespace dirt_test {

inline std::shared_ptr<MainData> PublishTuning(const std::string& json) {
    auto data = std::make_shared<MainData>();
    engine::ReadContext ctx(nullptr, "test");
    engine::ReadFields(engine::ParseJson(json, "test"), *data, ctx);
    data->Init();
    return data;
}

/// A square of `size` world units in the XY plane at z = 0, its front facing -Z, with a mesh
/// collider on `layer`: a ray along +Z through world (x, y) hits texture coordinate
/// ((x / size) + 0.5, (y / size) + 0.5).
inline engine::GameObject* MakeQuad(engine::testing::TestWorld& tw, float size, int layer,
                                    const char* name = "Quad") {
    engine::GameObject* go = tw.scene().CreateGameObject(name);
    go->SetLayer(layer);
    go->AddComponent<engine::MeshCollider>()->SetSharedMesh(
        engine::primitives::Quad(engine::Vector2(size, size)));
    return go;
}

/// A texture of one green value everywhere (red and blue 0, alpha 1).
inline std::shared_ptr<engine::Texture2D> Green(int width, int height, float g) {
    return std::make_shared<engine::Texture2D>(width, height, engine::Color(0, g, 0, 1));
}

}  // namespace dirt_test
