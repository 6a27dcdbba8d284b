// The database: ids to files, sharing, type checks, remembered failures, cycles, and the
// loaders other modules plug in.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <fstream>
#include <sstream>

#include "fixture.h"

namespace assets_test {
namespace {

/// A resource type that is not a data asset, with its own loader (as meshes and clips will be).
struct Curve {
    std::vector<float> keys;
    float scale = 1;
    static void Describe(TypeInfo<Curve>& t) {
        t.Field("keys", &Curve::keys);
        t.Field("scale", &Curve::scale);
    }
};

/// A resource read from a non-JSON file.
struct TextFile {
    std::string text;
};

// Refers to two resources that are not data assets, so each reference depends on the loader
// registered for its type.
class CurveUser : public DataAsset {
public:
    std::shared_ptr<Curve> curve;
    std::shared_ptr<TextFile> notes;
    static void Describe(TypeInfo<CurveUser>& t) {
        t.Field("curve", &CurveUser::curve);
        t.Field("notes", &CurveUser::notes);
    }
};

// Registers a JSON loader, a file loader and a data asset type, which must happen before a test
// loads any of them. It also writes data/s, the asset several tests share.
class DatabaseTest : public AssetsTest {
protected:
    DatabaseTest() {
        db().RegisterLoader<Curve>("Curve", [](const Json& doc, ReadContext& ctx) {
            auto curve = std::make_shared<Curve>();
            // The document's "type" key has to be let through by name: it is not a field of Curve,
            // and an unknown key is an error, as the "scael" case below shows.
            ReadFields(doc, *curve, ctx, {"type"});
            return curve;
        });
        // Picked by the file's extension, since plain text has no "type" key. The type name given
        // here is the one that appears in type errors.
        db().RegisterFileLoader<TextFile>("txt", "TextFile", [](const std::string& path, ReadContext&) {
            std::ifstream in(path);
            std::ostringstream s;
            s << in.rdbuf();
            return std::make_shared<TextFile>(TextFile{s.str()});
        });
        db().RegisterDataAsset<CurveUser>("CurveUser");
        Write("data/s.json", R"({"type": "Settings", "count": 11})");
    }
};

TEST_F(DatabaseTest, AnAssetIsLoadedOnceAndShared) {
    Write("data/user.json", R"({"type": "Settings", "next": "data/s", "others": ["data/s", "data/s"]})");
    auto a = db().Load<Settings>("data/s");
    auto b = db().Load<Settings>("data/s");
    auto user = db().Load<Settings>("data/user");
    ASSERT_TRUE(a.Ok() && b.Ok() && user.Ok()) << a.ErrorText() << user.ErrorText();
    EXPECT_EQ(a->get(), b->get());
    EXPECT_EQ((*user)->next.get(), a->get());
    EXPECT_EQ((*user)->others[1].get(), a->get());
    EXPECT_EQ((*a)->AssetId(), "data/s");
    // Changing the file does not change what is shared until the cache is cleared.
    Write("data/s.json", R"({"type": "Settings", "count": 12})");
    EXPECT_EQ((*db().Load<Settings>("data/s"))->count, 11);
    db().ClearCache();
    auto fresh = db().Load<Settings>("data/s");
    ASSERT_TRUE(fresh.Ok());
    // The variable a still holds the old object, so the new one cannot have been given the same
    // address by chance.
    EXPECT_NE(fresh->get(), a->get());
    EXPECT_EQ((*fresh)->count, 12);
}

TEST_F(DatabaseTest, LoadChecksTheType) {
    auto wrong = db().Load<OtherAsset>("data/s");
    ASSERT_FALSE(wrong.Ok());
    EXPECT_EQ(wrong.ErrorText(),
              Root() + "/data/s.json: /type: asset \"data/s\" is a Settings, expected a OtherAsset");
    auto notTemplate = db().LoadTemplate("data/s");
    ASSERT_FALSE(notTemplate.Ok());
    EXPECT_NE(notTemplate.ErrorText().find("is a Settings, expected a Template"), std::string::npos);
    // The failed request leaves the asset itself loaded and usable.
    EXPECT_TRUE(db().Load<Settings>("data/s").Ok());
}

TEST_F(DatabaseTest, MissingOrMalformedFilesGiveOneLineErrors) {
    Write("data/syntax.json", "{\"type\": \"Settings\",\n  \"count\": 3\n  \"ratio\": 1}");
    Write("data/notobject.json", "[1, 2]");
    Write("data/notype.json", "{\"count\": 1}");
    Write("data/deep.json",
          "{\"type\": \"Settings\", \"next\": " + std::string(100000, '[') + std::string(100000, ']') + "}");
    std::filesystem::create_directories(Root() + "/data/folder.json");
    // Opening a FIFO for reading normally blocks until something opens it for writing, so the kind
    // of file has to be checked before it is opened, or this test would hang.
    ASSERT_EQ(mkfifo((Root() + "/data/fifo.json").c_str(), 0600), 0);
    const struct {
        const char* id;
        std::string expected;
    } cases[] = {
        {"data/none", Root() + "/data/none.json: no such asset file"},
        {"data/syntax", Root() + "/data/syntax.json:3:9: syntax error: "},
        {"data/notobject",
         Root() + "/data/notobject.json: expected an asset object with a \"type\", got an array of 2"},
        {"data/notype",
         Root() + "/data/notype.json: missing \"type\" (the asset's class, such as \"Template\")"},
        {"data/deep", Root() + "/data/deep.json:1:285: arrays and objects nest deeper than 256 levels"},
        {"data/folder", Root() + "/data/folder.json: it is a folder"},
        {"data/fifo", Root() + "/data/fifo.json: it is not a regular file"},
        {"/etc/passwd", Root() + "//etc/passwd: bad asset id"},
        {"data/../data/s", Root() + "/data/../data/s: bad asset id"},
    };
    // The last id is refused for its form alone, as the path it spells leads to data/s.json, which
    // exists.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto r = db().Load<Settings>(c.id);
        ASSERT_FALSE(r.Ok());
        // A match at position 0 is a prefix test. It leaves open what follows, such as the
        // parser's own wording after "syntax error: ".
        EXPECT_EQ(r.ErrorText().rfind(c.expected, 0), 0u) << r.ErrorText();
        EXPECT_EQ(r.ErrorText().find('\n'), std::string::npos);
    }
}

// The error is cached like an asset: the corrected file is not read until ClearCache, and the
// second Load repeats the first error's text.
TEST_F(DatabaseTest, AFailedLoadIsRememberedUntilTheCacheIsCleared) {
    Write("data/late.json", R"({"type": "Settings", "count": "x"})");
    auto first = db().Load<Settings>("data/late");
    ASSERT_FALSE(first.Ok());
    Write("data/late.json", R"({"type": "Settings", "count": 2})");
    auto second = db().Load<Settings>("data/late");
    ASSERT_FALSE(second.Ok());
    EXPECT_EQ(second.ErrorText(), first.ErrorText());
    db().ClearCache();
    EXPECT_TRUE(db().Load<Settings>("data/late").Ok());
}

// Loading a reaches b through next, and b's list reaches a again while a is still loading. The
// error belongs to the reference that closes the loop, so it names b's file and /others/1. The
// null at index 0 is a valid entry and still counts as a place.
TEST_F(DatabaseTest, CycleOfAssetReferencesIsAnErrorNotARecursion) {
    Write("data/a.json", R"({"type": "Settings", "next": "data/b"})");
    Write("data/b.json", R"({"type": "Settings", "others": [null, "data/a"]})");
    auto a = db().Load<Settings>("data/a");
    ASSERT_FALSE(a.Ok());
    EXPECT_EQ(a.Error().File(), Root() + "/data/b.json");
    EXPECT_EQ(a.Error().Pointer(), "/others/1");
    EXPECT_EQ(a.Error().Message(), "cycle of asset references: data/a -> data/b -> data/a");
    EXPECT_NE(a.ErrorText().find("referenced from " + Root() + "/data/a.json at /next"), std::string::npos)
        << a.ErrorText();
}

TEST_F(DatabaseTest, RegisteredLoadersServeOtherResourceTypes) {
    Write("curves/ease.json", R"({"type": "Curve", "keys": [0, 0.5, 1]})");
    Write("notes/readme.txt", "hello");
    Write("data/user.json", R"({"type": "CurveUser", "curve": "curves/ease", "notes": "notes/readme"})");
    Write("data/inline.json", R"({"type": "CurveUser", "curve": {"type": "Curve", "keys": [2]}})");
    auto user = db().Load<CurveUser>("data/user");
    ASSERT_TRUE(user.Ok()) << user.ErrorText();
    auto curve = db().Load<Curve>("curves/ease");
    ASSERT_TRUE(curve.Ok());
    // The user asset was loaded first and brought the curve in with it, so loading the curve by
    // its id must return that same object.
    EXPECT_EQ((*user)->curve.get(), curve->get());
    EXPECT_EQ((*curve)->keys, (std::vector<float>{0, 0.5f, 1}));
    ASSERT_TRUE((*user)->notes);
    EXPECT_EQ((*user)->notes->text, "hello");
    EXPECT_EQ(db().PathOf("notes/readme"), Root() + "/notes/readme.txt");
    auto inlined = db().Load<CurveUser>("data/inline");
    ASSERT_TRUE(inlined.Ok()) << inlined.ErrorText();
    // An object written in place of an id is read on the spot as a Curve, without a file of its
    // own.
    EXPECT_EQ((*inlined)->curve->keys, std::vector<float>{2});
    // Exact types only for resources that are not data assets.
    auto asText = db().Load<TextFile>("curves/ease");
    ASSERT_FALSE(asText.Ok());
    EXPECT_NE(asText.ErrorText().find("is a Curve, expected a TextFile"), std::string::npos)
        << asText.ErrorText();
    // A loader's own errors carry its pointer like any field's.
    Write("curves/bad.json", R"({"type": "Curve", "keys": [0, "x"]})");
    Write("curves/typo.json", R"({"type": "Curve", "scael": 2})");
    auto bad = db().Load<Curve>("curves/bad");
    ASSERT_FALSE(bad.Ok());
    EXPECT_EQ(bad.Error().Pointer(), "/keys/1");
    auto typo = db().Load<Curve>("curves/typo");
    ASSERT_FALSE(typo.Ok());
    // A misspelt key fails the load instead of silently leaving scale at 1, and the pointer names
    // the key itself.
    EXPECT_EQ(typo.Error().Pointer(), "/scael");
    EXPECT_NE(typo.ErrorText().find("unknown field \"scael\" of Curve (its fields: keys, scale)"),
              std::string::npos)
        << typo.ErrorText();
}

TEST_F(DatabaseTest, JsonFileWinsOverAnotherExtension) {
    Write("notes/both.json", R"({"type": "Curve"})");
    Write("notes/both.txt", "text");
    EXPECT_EQ(db().PathOf("notes/both"), Root() + "/notes/both.json");
    // Had the .txt been chosen, the result would be a TextFile and fail the type check. The JSON
    // gives no fields, so the Curve keeps its defaults.
    EXPECT_TRUE(db().Load<Curve>("notes/both").Ok());
}

TEST_F(DatabaseTest, CurrentIsTheCurrentWorldsDatabase) {
    EXPECT_EQ(AssetDatabase::Current(), &db());
}

}  // namespace
}  // namespace assets_test
