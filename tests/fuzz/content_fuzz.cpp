// Content JSON through the asset database, the way the game reads it: the input is a content file
// beside the real content (linked in), so that its references to real assets resolve. Loading
// must give an asset or a ContentError, never crash, hang or leak.
#include <cstdint>
#include <filesystem>

#include "engine/assets/asset_database.h"
#include "engine/core/world.h"
#include "fuzz_support.h"
#include "host/headless_host.h"
#include "host/options.h"

namespace {

struct Content {
    engine::World world;
    engine::AssetDatabase* assets = nullptr;
    std::string root;

    Content() {
        fuzz::Quiet();
        root = fuzz::ScratchDir() + "/content";
        std::filesystem::create_directories(root + "/fuzz");
        const char* env = std::getenv("STABLEHAND_CONTENT");
        const std::filesystem::path real = env && *env ? env : STABLEHAND_FUZZ_CONTENT_DIR;
        for (const auto& entry : std::filesystem::directory_iterator(real))
            std::filesystem::create_directory_symlink(entry.path(),
                                                      root + "/" + entry.path().filename().string());
        app::Options options;
        options.headless = true;
        options.contentDir = root;
        assets = &app::PrepareAssets(world, options);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Content content;
    static unsigned long long count = 0;
    // Each input is a file of its own name, so that the real assets it refers to stay cached
    // between inputs (loading them again each time would be most of the work); the cache is
    // emptied now and then so that the remembered inputs do not pile up.
    if (++count % 256 == 0) content.assets->ClearCache();
    const std::string id = "fuzz/input" + std::to_string(count);
    const std::string file = content.root + "/" + id + ".json";
    fuzz::WriteFile(file, fuzz::Text(data, size));
    auto loaded = content.assets->LoadAny(id);
    std::filesystem::remove(file);
    if (!loaded.Ok() && loaded.ErrorText().empty()) fuzz::Broken("a failed load without a message");
    return 0;
}
