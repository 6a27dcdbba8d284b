// tests/game/content/content_fixture.h — a world whose asset database knows every content type.
//
// The engine's, the game's and the generators' types are registered as the hosts register them.
// Documents written by a test go to a folder of their own (Write), which is the content root
// unless the test asks for the real content (UseRealContent).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "content/generators/content_generators.h"
#include "engine/assets/asset_database.h"
#include "engine/content/engine_types.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"
#include "game/game_types.h"
#include "support/test_world.h"

namespace content_test {

class ContentFixture : public ::testing::Test {
protected:
    ContentFixture() {
        engine::AssetDatabase& db = Db();
        engine::RegisterEngineContentTypes(db);
        RegisterGameTypes(db);
        RegisterContentGenerators(db);
        root_ = std::filesystem::path(tw.dataDir()) / "content";
        std::filesystem::create_directories(root_);
        db.SetContentRoot(root_.string());
    }

    engine::AssetDatabase& Db() { return tw.world().Service<engine::AssetDatabase>(); }

    /// Points the database at the project's content; false (the test should skip) without it.
    bool UseRealContent() {
        const char* content = std::getenv("STABLEHAND_CONTENT");
        if (!content) return false;
        Db().SetContentRoot(content);
        realRoot_ = content;
        return true;
    }
    const std::string& RealRoot() const { return realRoot_; }

    /// Writes `text` as the asset `id` (a .json file under this test's own root).
    void Write(const std::string& id, const std::string& text) {
        const auto path = root_ / (id + ".json");
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }

    template <class T>
    std::shared_ptr<T> Load(const std::string& id) {
        auto result = Db().Load<T>(id);
        EXPECT_TRUE(result.Ok()) << result.ErrorText();
        return result.Ok() ? *result : nullptr;
    }
    /// The load error's text for `id` ("" when it loads).
    template <class T>
    std::string LoadError(const std::string& id) {
        auto result = Db().Load<T>(id);
        return result.Ok() ? std::string() : result.ErrorText();
    }

    engine::testing::TestWorld tw;

private:
    std::filesystem::path root_;
    std::string realRoot_;
};

}  // namespace content_test
