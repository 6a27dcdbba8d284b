// A test world with the game's types registered over a temporary content folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/game_types.h"
#include "support/temp_folder.h"
#include "support/test_world.h"

namespace framework_test {

class GameWorldTest : public ::testing::Test {
protected:
    GameWorldTest() {
        db().SetContentRoot(root_);
        RegisterGameTypes(db());
    }
    ~GameWorldTest() override {
        // Objects first: destroying a level manager writes the key-value store, which must happen
        // while the world's data folder still exists.
        scene().Clear();
    }

    engine::AssetDatabase& db() { return tw_.world().Service<engine::AssetDatabase>(); }
    engine::World& world() { return tw_.world(); }
    engine::Scene& scene() { return tw_.scene(); }

    /// Writes `text` to <content root>/<relative>.
    void Write(const std::string& relative, const std::string& text) {
        const std::filesystem::path path = std::filesystem::path(root_) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

    /// A new object made inactive, so that fields can be set before its components' Awake.
    engine::GameObject* MakeInactive(const std::string& name, engine::Transform* parent = nullptr) {
        engine::GameObject* go = engine::GameObject::Create(name, parent);
        go->SetActive(false);
        return go;
    }

    engine::testing::TestWorld tw_;

private:
    engine::testing::TempFolder folder_{"game"};
    const std::string root_ = folder_.path();
};

}  // namespace framework_test
