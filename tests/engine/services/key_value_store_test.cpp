/*
 * Exercises an integer key-value store that keeps its data as one JSON object in a folder, and the
 * static Prefs calls that reach such a store through the current world. The cases plant a file or
 * folder state, open a store on it, and then compare three views: the entries in memory, the file
 * parsed again from disk, and the captured log lines. A LogCapture has to exist before the store
 * it watches, because opening a store can already log. Many cases finish by opening a second store
 * on the same folder, which shows that the state came from disk and not from the first object.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/services/data_directory.h"
#include "engine/services/key_value_store.h"
#include "fixtures.h"
#include "support/test_world.h"

using namespace engine;
using namespace engine::testing;
using Entries = std::map<std::string, int>;

namespace {

// The store's file parsed as a map of integers; fails the test if it is anything else.
Entries FileEntries(const std::string& path) {
    // With exceptions turned off, a syntax error yields a discarded value whose is_object() is
    // false, so a broken file is reported together with its text instead of being thrown out of
    // the helper.
    auto root = nlohmann::json::parse(ReadFile(path), nullptr, false);
    EXPECT_TRUE(root.is_object()) << path << ": " << ReadFile(path);
    Entries out;
    // EXPECT_TRUE records a failure but carries on, and the ASSERT macros cannot be used in a
    // function that returns a value, so this return is what keeps the loop off a non-object.
    if (!root.is_object()) return out;
    for (auto it = root.begin(); it != root.end(); ++it) {
        // The check is on how the number is written in the file: 2.0 would fail here although its
        // value is whole, so the store has to write plain integers.
        EXPECT_TRUE(it.value().is_number_integer()) << it.key();
        out[it.key()] = it.value().get<int>();
    }
    return out;
}

// Adds the quotes but escapes nothing, so it suits just the keys without quotes, backslashes or
// control characters.
std::string Quoted(const char* key) {
    std::string out = "\"";
    out += key;
    out += '"';
    return out;
}

Entries StoreEntries(const KeyValueStore& store) {
    // Entries() is called twice here, so it has to return a reference to one container; two
    // temporaries would give iterators into unrelated ranges. The copy into a sorted map makes the
    // comparison independent of the store's own order.
    return {store.Entries().begin(), store.Entries().end()};
}

TEST(KeyValueStore, AbsentKeysReadTheDefault) {
    TempFolder dir;
    LogCapture log;
    KeyValueStore store(dir.path());
    store.SetInt("Present", 5);
    // The rows separate a stored value from a default: "Present" holds 5, so its default of 9 is
    // ignored, while "present" differs in case alone and counts as absent.
    const struct {
        const char* key;
        int defaultValue;
        int expected;
    } cases[] = {{"CurrentLevelCount", 0, 0},
                 {"LastLevelIndex", 7, 7},
                 {"", -3, -3},
                 {"present", 0, 0},
                 {"Present", 9, 5}};
    for (const auto& c : cases) {
        EXPECT_EQ(store.GetInt(c.key, c.defaultValue), c.expected) << c.key;
        EXPECT_EQ(store.HasKey(c.key), std::string(c.key) == "Present") << c.key;
    }
    EXPECT_EQ(store.GetInt("Missing"), 0);  // the default default
    EXPECT_TRUE(log.Lines().empty());
}

TEST(KeyValueStore, ReadsAloneWriteNothing) {
    TempFolder dir;
    KeyValueStore store(dir.path());
    store.GetInt("a");
    store.HasKey("a");
    store.DeleteKey("a");  // absent: no change, no write
    // Neither opening the store nor deleting an absent key may create the file; it first appears
    // with a real change.
    EXPECT_FALSE(Exists(dir / "prefs.json"));
}

TEST(KeyValueStore, ChangesAreOnDiskAtOnceAndSurviveReopening) {
    using Op = std::function<void(KeyValueStore&)>;
    // Operations run in the listed order on one store, and the expected map describes memory, file
    // and reopened store alike. An empty map, as in "delete all", still requires a file holding an
    // empty object, since FileEntries rejects a missing one.
    const struct {
        const char* name;
        std::vector<Op> ops;
        Entries expected;
    } cases[] = {
        {"one key", {[](KeyValueStore& s) { s.SetInt("CurrentLevelCount", 2); }}, {{"CurrentLevelCount", 2}}},
        {"two keys",
         {[](KeyValueStore& s) { s.SetInt("CurrentLevelCount", 2); },
          [](KeyValueStore& s) { s.SetInt("LastLevelIndex", 1); }},
         {{"CurrentLevelCount", 2}, {"LastLevelIndex", 1}}},
        {"overwrite",
         {[](KeyValueStore& s) { s.SetInt("a", 1); }, [](KeyValueStore& s) { s.SetInt("a", 4); }},
         {{"a", 4}}},
        {"set back to zero stays present",
         {[](KeyValueStore& s) { s.SetInt("a", 1); }, [](KeyValueStore& s) { s.SetInt("a", 0); }},
         {{"a", 0}}},
        {"delete one of two",
         {[](KeyValueStore& s) { s.SetInt("a", 1); }, [](KeyValueStore& s) { s.SetInt("b", 2); },
          [](KeyValueStore& s) { s.DeleteKey("a"); }},
         {{"b", 2}}},
        {"delete all",
         {[](KeyValueStore& s) { s.SetInt("a", 1); }, [](KeyValueStore& s) { s.DeleteAll(); }},
         {}},
        {"extreme values",
         {[](KeyValueStore& s) { s.SetInt("min", INT_MIN); },
          [](KeyValueStore& s) { s.SetInt("max", INT_MAX); }},
         {{"max", INT_MAX}, {"min", INT_MIN}}},
        {"keys that need escaping",
         {[](KeyValueStore& s) { s.SetInt("with \"quotes\" and \\", 1); },
          [](KeyValueStore& s) { s.SetInt("p\xC3\xA9t\xC3\xA9", 2); },
          [](KeyValueStore& s) { s.SetInt("two words\n", 3); }},
         {{"p\xC3\xA9t\xC3\xA9", 2}, {"two words\n", 3}, {"with \"quotes\" and \\", 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        LogCapture log;
        {
            // The file is read while this store is still alive, so a store that saved just in its
            // destructor would fail. The scope then closes the store before the second one opens
            // the same folder.
            KeyValueStore store(dir.path());
            for (const Op& op : c.ops) op(store);
            EXPECT_EQ(StoreEntries(store), c.expected);
            // Written on each change, with no explicit save.
            EXPECT_EQ(FileEntries(dir / "prefs.json"), c.expected);
        }
        KeyValueStore reopened(dir.path());
        EXPECT_EQ(StoreEntries(reopened), c.expected);
        EXPECT_TRUE(log.Lines().empty());
        EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"prefs.json"});  // no temporaries left
    }
}

TEST(KeyValueStore, MissingFoldersAreCreated) {
    TempFolder root;
    const std::string dir = root / "a/b/stablehand";
    LogCapture log;
    KeyValueStore store;
    EXPECT_TRUE(store.Open(dir));
    struct stat st {};
    // The folder is checked before the first SetInt, which proves that Open itself made all three
    // missing levels, not a later write.
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    store.SetInt("k", 3);
    EXPECT_EQ(FileEntries(dir + "/prefs.json"), (Entries{{"k", 3}}));
    EXPECT_TRUE(log.Lines().empty());
}

TEST(KeyValueStore, FolderRemovedAfterOpeningIsMadeAgainOnWrite) {
    TempFolder root;
    const std::string dir = root / "data";
    KeyValueStore store(dir);
    // The store is open and believes its folder exists; the write below has to create the folder
    // again instead of failing on the missing path.
    std::filesystem::remove_all(dir);
    store.SetInt("k", 1);
    EXPECT_EQ(FileEntries(dir + "/prefs.json"), (Entries{{"k", 1}}));
}

TEST(KeyValueStore, UnusableFolderKeepsValuesInMemoryAndLogsOnce) {
    TempFolder root;
    WriteFile(root / "file", "x");
    LogCapture log;
    KeyValueStore store;
    EXPECT_FALSE(store.Open(root / "file/data"));  // a file stands where a folder must be
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.Lines()[0].text.find("not a folder"), std::string::npos) << log.Lines()[0].text;
    // Dropping the line logged by Open lets the count below cover the failed writes alone: two
    // SetInt calls and one Save together give one line, not three.
    log.Clear();

    store.SetInt("a", 1);
    store.SetInt("b", 2);
    EXPECT_EQ(store.GetInt("a"), 1);
    EXPECT_EQ(store.GetInt("b"), 2);
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(log.Lines().size(), 1u);  // one line for the run of failures
    EXPECT_EQ(ReadFile(root / "file"), "x");
}

TEST(KeyValueStore, DamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
    // Each content is either invalid JSON or valid JSON whose root is not an object, and the two
    // groups need different log reasons. The binary row passes its length of 4 explicitly, because
    // its first byte is zero and a plain C string would end there, turning it into a second empty
    // file.
    const struct {
        const char* name;
        std::string content;  // written as prefs.json; "<folder>" and "<fifo>" put those there instead
        const char* reason;   // part of the log line
    } cases[] = {
        {"truncated object", "{\"CurrentLevelCount\": 2, \"LastLev", "not valid JSON"},
        {"empty file", "", "not valid JSON"},
        {"binary garbage", std::string("\x00\xff\x13\x7f", 4), "not valid JSON"},
        {"trailing garbage", "{\"a\": 1} x", "not valid JSON"},
        {"array", "[1, 2]", "not an object"},
        {"number", "42", "not an object"},
        {"string", "\"hello\"", "not an object"},
        {"null", "null", "not an object"},
        {"a folder in the way", "<folder>", "cannot be read (it is a folder)"},
        // Read without waiting for a writer that never comes.
        {"a FIFO in the way", "<fifo>", "cannot be read (it is not a regular file)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const std::string file = dir / "prefs.json";
        // The two markers are compared as whole strings and never written to disk; they select
        // what is put at the file's path.
        const bool folder = c.content == "<folder>", fifo = c.content == "<fifo>";
        if (folder)
            std::filesystem::create_directory(file);
        else if (fifo)
            ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
        else
            WriteFile(file, c.content);

        // Opening the store is the step that finds the damage and logs it, so the capture has to
        // start first, yet after the setup above.
        LogCapture log;
        KeyValueStore store(dir.path());
        EXPECT_TRUE(store.Entries().empty());
        ASSERT_EQ(log.Lines().size(), 1u);
        const std::string& line = log.Lines()[0].text;
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        EXPECT_NE(line.find(file), std::string::npos) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        EXPECT_NE(line.find("prefs.json.corrupt-1"), std::string::npos) << line;

        // The damaged content is kept byte for byte; the live name is free again.
        EXPECT_FALSE(Exists(file));
        // A folder or FIFO is checked by its kind, which shows that the obstacle itself was moved
        // aside rather than replaced by a text copy.
        if (folder)
            EXPECT_TRUE(std::filesystem::is_directory(dir / "prefs.json.corrupt-1"));
        else if (fifo)
            EXPECT_TRUE(std::filesystem::is_fifo(dir / "prefs.json.corrupt-1"));
        else
            EXPECT_EQ(ReadFile(dir / "prefs.json.corrupt-1"), c.content);

        // With the live name free, the store must work normally again, and the successful write
        // must add nothing to the single error line.
        store.SetInt("a", 1);
        EXPECT_EQ(FileEntries(file), (Entries{{"a", 1}}));
        EXPECT_EQ(log.Lines().size(), 1u);
    }
}

TEST(KeyValueStore, EachDamagedFileGetsItsOwnName) {
    TempFolder dir;
    LogCapture log;
    // Each round plants a new broken file, since the previous one was moved away. In round 2 the
    // suffix 1 is taken, so the file goes to corrupt-2; overwriting would lose "{broken 1".
    for (int n = 1; n <= 3; ++n) {
        WriteFile(dir / "prefs.json", "{broken " + std::to_string(n));
        KeyValueStore store(dir.path());
        EXPECT_TRUE(store.Entries().empty());
    }
    EXPECT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(ReadFile(dir / "prefs.json.corrupt-1"), "{broken 1");
    EXPECT_EQ(ReadFile(dir / "prefs.json.corrupt-2"), "{broken 2");
    EXPECT_EQ(ReadFile(dir / "prefs.json.corrupt-3"), "{broken 3");
}

TEST(KeyValueStore, ValuesThatAreNotIntegersAreDroppedWithOneWarning) {
    // What decides is the value, not the notation: 2.0 and 1e3 are whole and fit an int, so they
    // load as 2 and 1000, while 1.5 has a fraction and 2147483648 is one above INT_MAX. Nothing is
    // rounded, clamped or converted from a string or bool.
    const struct {
        const char* key;
        const char* json;
        bool kept;
        int value;
    } cases[] = {
        {"int", "3", true, 3},
        {"negative", "-12", true, -12},
        {"min", "-2147483648", true, INT_MIN},
        {"max", "2147483647", true, INT_MAX},
        {"integral float", "2.0", true, 2},
        {"exponent", "1e3", true, 1000},
        {"fraction", "1.5", false, 0},
        {"above int", "2147483648", false, 0},
        {"below int", "-2147483649", false, 0},
        {"huge", "1e300", false, 0},
        {"string", "\"4\"", false, 0},
        {"bool", "true", false, 0},
        {"null", "null", false, 0},
        {"array", "[1]", false, 0},
        {"object", "{\"x\": 1}", false, 0},
    };
    std::string text = "{";
    for (const auto& c : cases) {
        // A size above 1 means an entry already follows the opening brace, so the comma goes
        // between entries and never before the first.
        if (text.size() > 1) text += ", ";
        text += Quoted(c.key) + ": " + c.json;
    }
    text += "}";

    TempFolder dir;
    WriteFile(dir / "prefs.json", text);
    LogCapture log;
    KeyValueStore store(dir.path());
    ASSERT_EQ(log.Lines().size(), 1u);
    const std::string& line = log.Lines()[0].text;
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    Entries expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store.HasKey(c.key), c.kept);
        if (c.kept) {
            EXPECT_EQ(store.GetInt(c.key), c.value);
            expected[c.key] = c.value;
        }
        // The quotes are part of the search on purpose: a bare int would also be found inside
        // "above int" and "below int", and the kept key would then seem to be named as dropped.
        const bool named = line.find(Quoted(c.key)) != std::string::npos;
        EXPECT_EQ(named, !c.kept) << line;
    }
    // What was dropped is not lost: the file as it was is kept aside, and the store's file holds
    // the integers at once, so the next opening drops nothing and keeps no second copy.
    EXPECT_NE(line.find("prefs.json.corrupt-1"), std::string::npos) << line;
    EXPECT_EQ(ReadFile(dir / "prefs.json.corrupt-1"), text);
    EXPECT_EQ(FileEntries(dir / "prefs.json"), expected);
    store.SetInt("int", 4);
    expected["int"] = 4;
    EXPECT_EQ(FileEntries(dir / "prefs.json"), expected);
    // This capture starts empty, so the line from the first opening cannot hide or excuse a
    // warning from the reopening.
    LogCapture again;
    KeyValueStore reopened(dir.path());
    EXPECT_TRUE(again.Lines().empty());
    EXPECT_EQ(StoreEntries(reopened), expected);
    EXPECT_FALSE(Exists(dir / "prefs.json.corrupt-2"));
}

// A store with a damaged file set aside earlier keeps the next copy under the next free name.
TEST(KeyValueStore, ACopyOfDroppedValuesTakesTheNextFreeName) {
    TempFolder dir;
    WriteFile(dir / "prefs.json.corrupt-1", "{broken");
    // 4.0000001 is distinct from 4 as a double but rounds to exactly 4 as a float, so a
    // whole-number test done in float would wrongly keep it.
    WriteFile(dir / "prefs.json", R"({"CurrentLevelCount": 4.0000001, "LastLevelIndex": 2})");
    LogCapture log;
    KeyValueStore store(dir.path());
    EXPECT_EQ(ReadFile(dir / "prefs.json.corrupt-1"), "{broken");
    EXPECT_EQ(ReadFile(dir / "prefs.json.corrupt-2"),
              R"({"CurrentLevelCount": 4.0000001, "LastLevelIndex": 2})");
    EXPECT_EQ(FileEntries(dir / "prefs.json"), (Entries{{"LastLevelIndex", 2}}));
}

TEST(KeyValueStore, ADeeplyNestedValueIsDroppedWithoutBeingWalked) {
    // 100,000 levels: the warning names it by kind and size instead of printing it, and the
    // integers beside it are kept.
    const int depth = 100000;
    // Valid JSON, so the file counts as readable and goes down the path for dropped values, not
    // the one for damaged files. Handling that recurses once per level would risk running out of
    // stack on it.
    const std::string deep = std::string(depth, '[') + "7" + std::string(depth, ']');
    TempFolder dir;
    WriteFile(dir / "prefs.json",
              "{\"CurrentLevelCount\": 4, \"deep\": " + deep + ", \"odd\": {\"x\": " + deep + "}}");
    LogCapture log;
    KeyValueStore store(dir.path());
    EXPECT_EQ(StoreEntries(store), (Entries{{"CurrentLevelCount", 4}}));
    ASSERT_EQ(log.Lines().size(), 1u);
    // The sizes count direct members alone: each of the outer array and the "odd" object holds one
    // element, whatever is nested beneath. The failure message is cut to 300 characters so that a
    // warning that did print the value stays readable.
    EXPECT_NE(log.Lines()[0].text.find("\"deep\": an array of 1, \"odd\": an object of 1"), std::string::npos)
        << log.Lines()[0].text.substr(0, 300);
    store.SetInt("CurrentLevelCount", 5);
    EXPECT_EQ(FileEntries(dir / "prefs.json"), (Entries{{"CurrentLevelCount", 5}}));
}

TEST(Prefs, FacadeUsesTheWorldsDataDirectory) {
    TempFolder a, b;
    {
        // The scope ends the first world before the next one is made, so the values read further
        // down can come from the files alone.
        TestWorld tw;
        tw.world().Service<DataDirectory>().SetPath(a.path());
        EXPECT_EQ(Prefs::GetInt("CurrentLevelCount"), 0);
        EXPECT_FALSE(Prefs::HasKey("CurrentLevelCount"));
        Prefs::SetInt("CurrentLevelCount", 2);
        Prefs::SetInt("LastLevelIndex", 1);
        EXPECT_EQ(FileEntries(a / "prefs.json"), (Entries{{"CurrentLevelCount", 2}, {"LastLevelIndex", 1}}));

        // Changing the folder later is followed on the next access.
        tw.world().Service<DataDirectory>().SetPath(b.path());
        EXPECT_FALSE(Prefs::HasKey("CurrentLevelCount"));
        Prefs::SetInt("Other", 5);
        EXPECT_EQ(FileEntries(b / "prefs.json"), (Entries{{"Other", 5}}));
        // Switching folders must neither carry the old entries into the new folder nor touch the
        // old file, which the next world reads again.
        EXPECT_EQ(FileEntries(a / "prefs.json"), (Entries{{"CurrentLevelCount", 2}, {"LastLevelIndex", 1}}));
    }
    TestWorld next;  // a new run of the game
    next.world().Service<DataDirectory>().SetPath(a.path());
    EXPECT_EQ(Prefs::GetInt("CurrentLevelCount"), 2);
    EXPECT_EQ(Prefs::GetInt("LastLevelIndex"), 1);
    Prefs::DeleteKey("LastLevelIndex");
    EXPECT_EQ(FileEntries(a / "prefs.json"), (Entries{{"CurrentLevelCount", 2}}));
    EXPECT_TRUE(next.log().Lines().empty());
}

TEST(Prefs, NoWorldReadsDefaultsAndWritesNothing) {
    // Prefs works through the current world, so this precondition matters: a world left over from
    // another test would give the calls below a store to use.
    ASSERT_EQ(World::Current(), nullptr);
    EXPECT_EQ(Prefs::GetInt("a", 6), 6);
    Prefs::SetInt("a", 1);
    // The value set above is discarded rather than held for a later world, and Save reports false
    // because there is nothing to save to.
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_FALSE(Prefs::Save());
}

}  // namespace
