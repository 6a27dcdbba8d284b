// The command line: values that would silently fall back to a default are bad input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/options.h"

namespace {

TEST(Options, AnEmptyFileOrFolderIsBadInput) {
    const struct {
        std::vector<std::string> args;
        std::string error;  // empty: accepted
    } cases[] = {
        {{"--data-dir", ""}, "--data-dir expects a folder, got an empty one"},
        {{"--content", ""}, "--content expects a folder, got an empty one"},
        {{"--script", ""}, "--script expects a FILE name, got an empty one"},
        {{"--log", ""}, "--log expects a FILE name, got an empty one"},
        {{"--scene", ""}, "--scene expects a scene, got an empty one"},
        {{"--data-dir", "/tmp/x", "--script", "s.txt"}, ""},
    };
    for (const auto& c : cases) {
        // The trace adds the option's name to a failure, which would otherwise not say which row
        // broke.
        SCOPED_TRACE(c.args[0]);
        const app::ParseResult r = app::ParseOptions(c.args);
        EXPECT_EQ(r.error, c.error);
    }
    // The table compares error texts alone, so an accepted folder that was then lost would pass
    // it. This separate parse checks that the value arrives in the options.
    EXPECT_EQ(app::ParseOptions({"--data-dir", "/tmp/x"}).options.dataDir, "/tmp/x");
}

}  // namespace
