// A world whose asset database knows every engine content type, over a fresh temporary content
// directory that each test fills with the files it needs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/content/engine_types.h"
#include "support/temp_folder.h"
#include "support/test_world.h"

namespace content_test {

using namespace engine;

/// Writes a width × height RGBA8 PNG (`rgba` top row first, as image files store it); false on failure.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba);

class ContentTest : public ::testing::Test {
protected:
    ContentTest() {
        RegisterEngineContentTypes(db());
        db().SetContentRoot(root_);
    }
    AssetDatabase& db() { return tw_.world().Service<AssetDatabase>(); }
    const std::string& Root() const { return root_; }
    std::string PathOf(const std::string& relative) const { return root_ + "/" + relative; }

    /// Writes `text` to <root>/<relative>.
    void Write(const std::string& relative, const std::string& text) {
        const std::filesystem::path path = std::filesystem::path(root_) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    /// Creates the folders of <root>/<relative> and returns its full path.
    std::string Prepare(const std::string& relative) {
        const std::filesystem::path path = std::filesystem::path(root_) / relative;
        std::filesystem::create_directories(path.parent_path());
        return path.string();
    }

    /// Loads an asset that must load.
    template <class T>
    std::shared_ptr<T> MustLoad(const std::string& id) {
        auto r = db().Load<T>(id);
        EXPECT_TRUE(r.Ok()) << r.ErrorText();
        return r.Ok() ? *r : nullptr;
    }

    engine::testing::TestWorld tw_;

private:
    engine::testing::TempFolder folder_{"content"};
    const std::string root_ = folder_.path();
};

}  // namespace content_test
