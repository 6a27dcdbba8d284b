// Field codecs, read through data assets: every supported type, defaults, and the errors.
#include <gtest/gtest.h>

#include <functional>

#include "fixture.h"

namespace assets_test {
namespace {

// A data asset whose one field is an object reference. A path needs a tree of objects to be looked
// up in, and a data asset file has none, so the last test of this file expects such a load to
// fail.
class RefAsset : public DataAsset {
public:
    Ref<GameObject> object;
    static void Describe(TypeInfo<RefAsset>& t) { t.Field("object", &RefAsset::object); }
};

// Adds to the shared fixture what the field cases need: the RefAsset type, two files that
// reference cases name by id, and a loader that wraps a few JSON members into a whole Settings
// file.
class FieldsTest : public AssetsTest {
protected:
    // The base constructor has already set the content root and registered Settings and
    // OtherAsset, so Write and the ids below work from here on.
    FieldsTest() {
        db().RegisterDataAsset<RefAsset>("RefAsset");
        // The count of 1 differs from the default of 8, so a case that reads 1 through a reference
        // shows that this file was really loaded.
        Write("data/other.json", R"({"type": "Settings", "count": 1})");
        // A valid asset of a class that does not derive from Settings. Naming it in a Settings
        // field must fail on the type, not as a missing asset.
        Write("data/wrongtype.json", R"({"type": "OtherAsset", "value": 1})");
    }

    /// Loads {"type": "Settings", <members>} as a fresh asset.
    Result<std::shared_ptr<Settings>> LoadSettings(const std::string& members) {
        // Counting up before use gives the first call data/case1, the next data/case2. A new id
        // per call keeps the database from answering with an asset loaded for an earlier case, and
        // leaves counter_ holding the number of the file just written.
        const std::string id = "data/case" + std::to_string(++counter_);
        // The comma is added only when there are members, since a trailing comma is a syntax
        // error. The members "count": 12 give {"type": "Settings", "count": 12}.
        Write(id + ".json", "{\"type\": \"Settings\"" + (members.empty() ? "" : ", " + members) + "}");
        return db().Load<Settings>(id);
    }

    // Starts again at 0 in each test, because gtest builds a new fixture object for each one.
    int counter_ = 0;
};

// Compares the angle between the rotations instead of their components: euler conversion rounds,
// and a quaternion and its negation stand for the same rotation.
bool SameRotation(const Quaternion& a, const Quaternion& b) {
    return math::Angle(a, b) < 0.01f;
}
// Alpha is compared as well, so a colour given with three numbers must come out fully opaque to
// match.
bool Near(const Color& a, const Color& b) {
    return std::fabs(a.r - b.r) < 1e-6f && std::fabs(a.g - b.g) < 1e-6f && std::fabs(a.b - b.b) < 1e-6f &&
           std::fabs(a.a - b.a) < 1e-6f;
}

// One row of the value table: the JSON members to load and a predicate on the result.
// std::function lets rows with different lambda types share one array.
struct ValueCase {
    const char* members;
    std::function<bool(const Settings&)> check;
};

// Apart from the row that sets next to null, the rows expect something that differs from the
// Settings defaults, so a field that was silently skipped fails its check.
TEST_F(FieldsTest, EachFieldTypeReadsFromJson) {
    // Some rows show a conversion. "#00000080" has a fourth byte pair, alpha 0x80 = 128; mode
    // accepts the name Fast or its number 5; speed 3 reads back as 6 because the setter doubles
    // it. An asset field takes null, an id, {"$asset": id} or an inline object, and an inline
    // asset has an empty AssetId.
    const ValueCase cases[] = {
        {R"("count": 12)", [](const Settings& s) { return s.count == 12; }},
        {R"("count": -3.0)", [](const Settings& s) { return s.count == -3; }},  // integral float
        {R"("ratio": 2)", [](const Settings& s) { return s.ratio == 2.0f; }},   // integer into float
        {R"("precise": 0.125)", [](const Settings& s) { return s.precise == 0.125; }},
        {R"("flag": true)", [](const Settings& s) { return s.flag; }},
        {R"("label": "hoof")", [](const Settings& s) { return s.label == "hoof"; }},
        {R"("small": 255)", [](const Settings& s) { return s.small == 255; }},
        {R"("v2": [0.5, -1])", [](const Settings& s) { return s.v2 == Vector2(0.5f, -1); }},
        {R"("v3": [1, 2, 3.5])", [](const Settings& s) { return s.v3 == Vector3(1, 2, 3.5f); }},
        {R"("v4": [1, 2, 3, 4])", [](const Settings& s) { return s.v4 == Vector4(1, 2, 3, 4); }},
        {R"("rotation": [0, 90, 0])",
         [](const Settings& s) { return SameRotation(s.rotation, math::Euler(0, 90, 0)); }},
        {R"("rotation": [30, 45, 60])",
         [](const Settings& s) { return SameRotation(s.rotation, math::Euler(30, 45, 60)); }},
        {R"("color": [0.1, 0.2, 0.3])",
         [](const Settings& s) { return Near(s.color, Color(0.1f, 0.2f, 0.3f, 1)); }},
        {R"("color": [0.1, 0.2, 0.3, 0.4])",
         [](const Settings& s) { return Near(s.color, Color(0.1f, 0.2f, 0.3f, 0.4f)); }},
        {R"("color": "#FF8000")",
         [](const Settings& s) { return Near(s.color, Color::FromBytes(255, 128, 0)); }},
        {R"("color": "#00000080")",
         [](const Settings& s) { return Near(s.color, Color::FromBytes(0, 0, 0, 128)); }},
        {R"("mode": "Fast")", [](const Settings& s) { return s.mode == Mode::Fast; }},
        {R"("mode": 5)", [](const Settings& s) { return s.mode == Mode::Fast; }},
        {R"("plain": 2)", [](const Settings& s) { return s.plain == Plain::C; }},
        {R"("state": "Play")", [](const Settings& s) { return s.state == Machine::State::Play; }},
        {R"("list": [])", [](const Settings& s) { return s.list.empty(); }},  // replaces the default list
        {R"("list": [4, 5, 6])",
         [](const Settings& s) {
             // The default list is {1, 2}. Reading replaces it, so three elements are expected,
             // where appending would give five.
             return s.list == std::vector<int>{4, 5, 6};
         }},
        {R"("bits": [true, false, true])",
         [](const Settings& s) {
             // std::vector<bool> packs its elements and cannot hand out a bool&, so code that
             // reads into element references does not cover it. The mixed values show that each
             // one lands in its own place.
             return s.bits == std::vector<bool>{true, false, true};
         }},
        {R"("packs": [{"key": "a", "sounds": [{"clip": "x"}, {"clip": "y", "volume": 0.5}]}, {}])",
         [](const Settings& s) {
             // The sizes come first so that && stops before an index could run past the end. The
             // second pack is {} and must be a default Pack, with an empty key and no sounds.
             return s.packs.size() == 2 && s.packs[0].key == "a" && s.packs[0].sounds.size() == 2 &&
                    s.packs[0].sounds[0].clip == "x" &&
                    s.packs[0].sounds[0].volume == 1.0f &&  // element default
                    s.packs[0].sounds[1].volume == 0.5f && s.packs[1].key.empty() &&
                    s.packs[1].sounds.empty();
         }},
        {R"("option": {"volume": 0.25})",
         [](const Settings& s) { return s.option.clip.empty() && s.option.volume == 0.25f; }},
        {R"("_secret": 9)", [](const Settings& s) { return s.Secret() == 9; }},
        {R"("speed": 3)", [](const Settings& s) { return s.Speed() == 6.0f; }},
        {R"("next": null)", [](const Settings& s) { return s.next == nullptr; }},
        {R"("next": {"type": "Settings", "count": 99})",
         [](const Settings& s) { return s.next && s.next->count == 99 && s.next->AssetId().empty(); }},
        {R"("next": {"type": "DerivedSettings", "extra": 2, "count": 4})",
         [](const Settings& s) {
             // The field is declared as a pointer to Settings, yet "type" picks the class that is
             // created. The cast succeeds only if a whole DerivedSettings was built, and count
             // shows that its base fields were read too.
             auto d = std::dynamic_pointer_cast<DerivedSettings>(s.next);
             return d && d->extra == 2.0f && d->count == 4;
         }},
        {R"("next": "data/other")",
         [](const Settings& s) { return s.next && s.next->AssetId() == "data/other"; }},
        {R"("next": {"$asset": "data/other"})",
         [](const Settings& s) { return s.next && s.next->count == 1; }},
        {R"("others": ["data/other", null, {"type": "Settings", "label": "inline"}])",
         [](const Settings& s) {
             // A null in the list stays as an empty pointer in its slot, so the later elements
             // keep their index: the file asset at 0, null at 1, the inline asset at 2.
             return s.others.size() == 3 && s.others[0]->count == 1 && !s.others[1] &&
                    s.others[2]->label == "inline";
         }},
        {R"("// note": "comments are keys starting with //", "count": 2)",
         [](const Settings& s) { return s.count == 2; }},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.members);
        auto loaded = LoadSettings(c.members);
        // A failed load ends the test here, because the next line dereferences the result. A
        // failed check below lets the remaining rows run.
        ASSERT_TRUE(loaded.Ok()) << loaded.ErrorText();
        // The first star takes the shared pointer out of the result, the second the Settings it
        // points to.
        EXPECT_TRUE(c.check(**loaded));
    }
}

TEST_F(FieldsTest, OmittedFieldsKeepTheirDefaults) {
    // With no members the file holds just its "type", so whatever the asset contains comes from
    // its constructor.
    auto loaded = LoadSettings("");
    ASSERT_TRUE(loaded.Ok()) << loaded.ErrorText();
    const Settings& s = **loaded;
    // Built without the database. Comparing with it means that a changed default in Settings needs
    // no change in the comparisons against d.
    const Settings d;
    EXPECT_EQ(s.count, d.count);
    EXPECT_EQ(s.ratio, d.ratio);
    EXPECT_EQ(s.precise, d.precise);
    EXPECT_EQ(s.flag, d.flag);
    EXPECT_EQ(s.label, d.label);
    EXPECT_EQ(s.small, d.small);
    EXPECT_EQ(s.v2, d.v2);
    EXPECT_EQ(s.v3, d.v3);
    EXPECT_EQ(s.v4, d.v4);
    EXPECT_EQ(s.rotation, d.rotation);
    EXPECT_EQ(s.color, d.color);
    EXPECT_EQ(s.mode, d.mode);
    EXPECT_EQ(s.plain, d.plain);
    EXPECT_EQ(s.list, d.list);
    EXPECT_EQ(s.Secret(), d.Secret());
    EXPECT_EQ(s.next, nullptr);
    EXPECT_TRUE(s.packs.empty());
    // This default comes from Option itself, which shows that a nested struct keeps its own
    // initialisers.
    EXPECT_EQ(s.option.volume, 1.0f);
}

TEST_F(FieldsTest, BaseFieldsAreReadThroughTheDerivedClass) {
    // count and _secret are described by Settings, extra by DerivedSettings. One flat object must
    // reach both, including the private member.
    Write("data/derived.json", R"({"type": "DerivedSettings", "count": 5, "extra": 1.5, "_secret": 4})");
    auto derived = db().Load<DerivedSettings>("data/derived");
    ASSERT_TRUE(derived.Ok()) << derived.ErrorText();
    EXPECT_EQ((*derived)->count, 5);
    EXPECT_EQ((*derived)->extra, 1.5f);
    EXPECT_EQ((*derived)->Secret(), 4);
    // The same asset through its base class is the same object.
    auto base = db().Load<Settings>("data/derived");
    ASSERT_TRUE(base.Ok()) << base.ErrorText();
    // Compares addresses, so a second read of the file would fail here even with equal contents.
    EXPECT_EQ(base->get(), derived->get());
}

// One row of the error table. The pointer walks from the top of the file to the faulty value, with
// list indices from 0: /packs/0/sounds/1/volume is the second sound of the first pack.
struct ErrorCase {
    const char* members;
    const char* pointer;
    const char* message;  // the message must contain this
};

TEST_F(FieldsTest, WrongValuesNameThePointerAndWhatWasExpected) {
    // The pointer goes as deep as the fault. [1, 2] for v3 has the wrong length, so the array is
    // blamed, while [1, "a", 3] blames element 1. Integers are checked against the range of the
    // field: 3000000000 is above 2147483647 and must be refused, not wrapped, and 256 is one too
    // many for small.
    const ErrorCase cases[] = {
        {R"("count": "3")", "/count", R"(expected an integer, got a string ("3"))"},
        {R"("count": 2.5)", "/count", "expected an integer, got a number (2.5)"},
        {R"("small": 256)", "/small", "expected an integer from 0 to 255, got 256"},
        {R"("count": 3000000000)", "/count", "expected an integer from -2147483648 to 2147483647"},
        {R"("ratio": true)", "/ratio", "expected a number, got true"},
        {R"("flag": 1)", "/flag", "expected true or false, got a number (1)"},
        {R"("label": 4)", "/label", "expected a string, got a number (4)"},
        {R"("v3": [1, 2])", "/v3", "expected [x, y, z], got an array of 2"},
        {R"("v3": [1, "a", 3])", "/v3/1", "expected a number, got a string"},
        {R"("rotation": {"x": 1})", "/rotation", "expected euler angles [x, y, z], got an object"},
        {R"("color": "#12345")", "/color", "expected a colour"},
        {R"("color": "#gg0000")", "/color", "expected a colour"},
        {R"("color": [1, 1])", "/color", "expected a colour"},
        {R"("mode": "Medium")", "/mode",
         R"(expected one of Slow, Fast (or an integer), got a string ("Medium"))"},
        {R"("plain": "A")", "/plain", "expected an integer, got a string"},
        {R"("plain": 300)", "/plain", "expected an integer from 0 to 255, got 300"},
        {R"("list": 3)", "/list", "expected an array, got a number (3)"},
        {R"("list": [1, 2, "x"])", "/list/2", "expected an integer"},
        {R"("packs": [{"sounds": [{"clip": "a"}, {"volume": "loud"}]}])", "/packs/0/sounds/1/volume",
         R"(expected a number, got a string ("loud"))"},
        {R"("cuont": 1)", "/cuont", R"(unknown field "cuont" of Settings (its fields: count, ratio,)"},
        {R"("option": {"vol": 1})", "/option/vol",
         R"(unknown field "vol" of assets_test::Option (its fields: clip, volume))"},
        {R"("option": [])", "/option", "expected an object with the fields of assets_test::Option"},
        {R"("next": "data/missing")", "/next", R"(no asset "data/missing")"},
        {R"("next": "data/wrongtype")", "/next",
         R"(asset "data/wrongtype" is a OtherAsset, expected a Settings)"},
        {R"("next": "../outside")", "/next", R"(bad asset id "../outside")"},
        {R"("next": 5)", "/next", "expected an asset id"},
        {R"("next": {"$asset": "data/other", "x": 1})", "/next/x", R"(unknown key "x")"},
        {R"("next": {"type": "Nope"})", "/next/type", R"(unknown asset type "Nope")"},
        {R"("next": {"count": 1})", "/next", R"(missing "type")"},
        {R"("others": [null, {"type": "Settings", "ratio": "x"}])", "/others/1/ratio", "expected a number"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.members);
        auto loaded = LoadSettings(c.members);
        ASSERT_FALSE(loaded.Ok());
        const ContentError& e = loaded.Error();
        // counter_ still holds the number that LoadSettings used for this row, so another
        // LoadSettings call before this line would break the match. The error gives the full path
        // although the asset was loaded by id.
        EXPECT_EQ(e.File(), Root() + "/data/case" + std::to_string(counter_) + ".json");
        // The pointer must match exactly, whereas the message is searched for a part, which lets a
        // row leave out the tail of a long field list.
        EXPECT_EQ(e.Pointer(), c.pointer) << e.what();
        EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.what();
        // One line: file, pointer, message.
        EXPECT_EQ(std::string(e.what()).rfind(e.File() + ": " + c.pointer + ": ", 0), 0u) << e.what();
    }
}

TEST_F(FieldsTest, ObjectReferencesOutsideATreeAreAnError) {
    // "Somewhere" is a well-formed path, so the error must come from where the reference stands
    // and not from its text.
    Write("data/refs.json", R"({"type": "RefAsset", "object": "Somewhere"})");
    auto loaded = db().Load<RefAsset>("data/refs");
    ASSERT_FALSE(loaded.Ok());
    EXPECT_EQ(loaded.Error().Pointer(), "/object");
    EXPECT_NE(loaded.ErrorText().find("only inside a template or a scene"), std::string::npos)
        << loaded.ErrorText();
}

}  // namespace
}  // namespace assets_test
