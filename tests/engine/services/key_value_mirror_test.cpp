// The store's mirror: each successful write hands its file's text to the mirror before it
// returns, and a mirror that cannot keep the copy fails the write as a full disk would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/services/key_value_store.h"
#include "fixtures.h"

using namespace engine;
using namespace engine::testing;

namespace {

struct MirrorCopies {
    std::vector<std::string> texts;
    bool refuse = false;
};

// Installs a mirror recording into `copies` for the test's life.
class ScopedMirror {
public:
    explicit ScopedMirror(MirrorCopies& copies) {
        KeyValueStore::SetMirror(
            [&copies](const std::string& path, const std::string& text, std::string& error) {
                EXPECT_NE(path.find(KeyValueStore::kFileName), std::string::npos) << path;
                if (copies.refuse) {
                    error = "quota exceeded";
                    return false;
                }
                copies.texts.push_back(text);
                return true;
            });
    }
    ~ScopedMirror() { KeyValueStore::SetMirror({}); }
    ScopedMirror(const ScopedMirror&) = delete;
    ScopedMirror& operator=(const ScopedMirror&) = delete;
};

TEST(KeyValueMirror, EveryWriteReachesTheMirrorWithTheFilesText) {
    TempFolder dir;
    MirrorCopies copies;
    ScopedMirror mirror(copies);
    KeyValueStore store(dir.path());
    store.SetInt("CurrentLevelCount", 1);
    store.SetInt("CurrentLevelCount", 1);  // unchanged: no write
    store.SetInt("LastLevelIndex", 0);
    store.DeleteKey("LastLevelIndex");
    ASSERT_EQ(copies.texts.size(), 3u);
    EXPECT_EQ(copies.texts.back(), ReadFile(store.FilePath()));
    EXPECT_EQ(nlohmann::json::parse(copies.texts[1]),
              nlohmann::json::parse(R"({"CurrentLevelCount":1,"LastLevelIndex":0})"));
}

TEST(KeyValueMirror, ARefusedCopyFailsTheWriteOnceAndTheNextSuccessCatchesUp) {
    TempFolder dir;
    LogCapture log;
    MirrorCopies copies;
    ScopedMirror mirror(copies);
    KeyValueStore store(dir.path());
    copies.refuse = true;
    store.SetInt("CurrentLevelCount", 2);
    store.SetInt("CurrentLevelCount", 3);
    EXPECT_FALSE(store.Save());
    ASSERT_EQ(log.Lines().size(), 1u);  // one error for the run of failures
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.Lines()[0].text.find("quota exceeded"), std::string::npos) << log.Lines()[0].text;
    EXPECT_EQ(store.GetInt("CurrentLevelCount"), 3);  // kept in memory

    copies.refuse = false;
    store.SetInt("LastLevelIndex", 1);
    ASSERT_EQ(copies.texts.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(copies.texts[0]),
              nlohmann::json::parse(R"({"CurrentLevelCount":3,"LastLevelIndex":1})"));
}

}  // namespace
