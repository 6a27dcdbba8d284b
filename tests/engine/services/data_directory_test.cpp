/*
 * Checks which folder saved data goes to and how that folder is created. The path comes from an
 * explicit setting if there is one, otherwise from the environment, and is empty while the default
 * is switched off. Environment variables and that switch belong to the whole process, so the tests
 * pin the variables with ScopedEnv and put the switch back themselves.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "engine/services/data_directory.h"
#include "engine/services/key_value_store.h"
#include "fixtures.h"
#include "support/test_world.h"

using namespace engine;
using namespace engine::testing;

namespace {

// Sets or clears an environment variable for the life of the object.
class ScopedEnv {
public:
    // A missing value removes the variable, which is a different case from setting it to an empty
    // string. The old value is saved first so that the destructor can restore it.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // The old text is copied into a string because setenv or unsetenv may invalidate the
        // pointer getenv returned.
        if (const char* old = getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DataDirectory, DefaultFollowsTheEnvironment) {
    const struct {
        std::optional<std::string> xdg, home;
        std::string expected;
    } cases[] = {
        {"/x/data", "/home/u", "/x/data/stablehand"},
        {std::nullopt, "/home/u", "/home/u/.local/share/stablehand"},
        {"", "/home/u", "/home/u/.local/share/stablehand"},
        {"relative/data", "/home/u", "/home/u/.local/share/stablehand"},  // not absolute: ignored
        {"/x", std::nullopt, "/x/stablehand"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Both variables are set afresh for each case and restored at the end of the pass, so no
        // case sees the values of another.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(DataDirectory::Default(), c.expected);
    }
}

TEST(DataDirectory, SettingOverridesTheDefaultUntilCleared) {
    ScopedEnv xdg("XDG_DATA_HOME", std::string("/x"));
    World world;  // the defaults, not the test fixture's recorders
    DataDirectory& dir = world.Service<DataDirectory>();
    EXPECT_EQ(dir.Path(), "") << "test programs have the default turned off";
    DataDirectory::SetDefaultAllowed(true);
    EXPECT_EQ(dir.Path(), "/x/stablehand");
    dir.SetPath("/tmp/run-1");
    EXPECT_EQ(dir.Path(), "/tmp/run-1");
    dir.SetPath("");
    // Clearing the setting brings back the default path, not an empty one.
    EXPECT_EQ(dir.Path(), "/x/stablehand");
    // The switch is static and outlasts this world. Left on, it would let later tests write into
    // the real data folder.
    DataDirectory::SetDefaultAllowed(false);
    EXPECT_EQ(dir.Path(), "");
}

// A world given no folder of its own in a test program (the default is off there) keeps its
// values for the run and writes nothing, not even into the folder the default would name.
TEST(DataDirectory, WithoutAFolderTheStoreStaysInMemory) {
    TempFolder home("home");
    ScopedEnv xdg("XDG_DATA_HOME", home.path());
    ScopedEnv homeVar("HOME", home.path());
    {
        World world;
        Prefs::SetInt("CurrentLevelCount", 4);
        EXPECT_EQ(Prefs::GetInt("CurrentLevelCount"), 4);
    }
    // The world is already destroyed here, so anything it wrote while closing down would be found
    // too.
    EXPECT_TRUE(std::filesystem::is_empty(home.path()));
}

TEST(EnsureDirectory, CreatesMissingParentsAndRefusesFiles) {
    TempFolder root;
    WriteFile(root / "file", "x");
    const struct {
        std::string path;
        bool ok;
        const char* errorPart;
    } cases[] = {
        {root / "one", true, ""},
        {root / "a/b/c", true, ""},
        {root / "trailing/slash/", true, ""},
        {root / "double//slash", true, ""},
        {root.path(), true, ""},  // already there
        {root / "file", false, "not a folder"},
        {root / "file/below", false, "not a folder"},
        {"", false, "empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_EQ(EnsureDirectory(c.path, &error), c.ok);
        if (c.ok) {
            EXPECT_TRUE(std::filesystem::is_directory(c.path));
            EXPECT_EQ(EnsureDirectory(c.path, &error), true);  // twice is fine
        } else {
            // For "file/below" the obstacle is the parent, yet the message must still say that
            // something is not a folder.
            EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        }
    }
}

}  // namespace
