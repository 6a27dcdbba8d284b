// Test types and a temporary content directory for the assets tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/assets/fields.h"
#include "engine/assets/template.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "support/temp_folder.h"
#include "support/test_world.h"

namespace assets_test {

using namespace engine;

// --- enums ---

enum class Mode { Slow = 0, Fast = 5 };
// The argument has no name because only its type matters: it selects this overload by
// argument-dependent lookup. The table is static because the returned span points into it after
// the call. Values may have gaps, as Fast is 5.
inline std::span<const EnumName> EnumNames(Mode) {
    static constexpr EnumName names[] = {{"Slow", 0}, {"Fast", 5}};
    return names;
}
// Has no EnumNames overload, unlike Mode. It is one byte wide, so a write the size of an int would
// spill into its neighbours.
enum class Plain : std::uint8_t { A, B, C };

// A nested enum named through a hidden friend of its class, as game classes do it.
struct Machine {
    enum class State { None, Start, Play };
    // A friend defined inside a class is found only by argument-dependent lookup. That works here
    // because a nested enum has its enclosing class as an associated class.
    friend std::span<const EnumName> EnumNames(State) {
        static constexpr EnumName names[] = {{"None", 0}, {"Start", 1}, {"Play", 2}};
        return names;
    }
};

// --- plain structs and data assets ---

struct Option {
    std::string clip;
    float volume = 1.0f;
    static void Describe(TypeInfo<Option>& t) {
        t.Field("clip", &Option::clip);
        t.Field("volume", &Option::volume);
    }
};

struct Pack {
    std::string key;
    std::vector<Option> sounds;
    static void Describe(TypeInfo<Pack>& t) {
        t.Field("key", &Pack::key);
        t.Field("sounds", &Pack::sounds);
    }
};

// Covers scalars, vectors, enums, nested structs, lists and references to other assets. Most
// defaults differ from zero, so a field left out of the JSON can be told from one that was
// cleared.
class Settings : public DataAsset {
public:
    int count = 8;
    float ratio = 0.5f;
    double precise = 0.25;
    bool flag = false;
    std::string label = "default";
    std::uint8_t small = 7;
    Vector2 v2{1, 2};
    Vector3 v3{3, 4, 5};
    Vector4 v4{6, 7, 8, 9};
    Quaternion rotation{1, 0, 0, 0};
    Color color = Color::White();
    Mode mode = Mode::Slow;
    Plain plain = Plain::A;
    Machine::State state = Machine::State::None;
    std::vector<int> list{1, 2};
    // std::vector<bool> packs its elements and hands out proxies, so it cannot be filled through a
    // bool& the way other lists are filled through their elements.
    std::vector<bool> bits;
    std::vector<Pack> packs;
    Option option;
    // A link to its own type makes chains possible, and cycles too. Objects that own each other
    // through shared_ptr would never be freed.
    std::shared_ptr<Settings> next;
    std::vector<std::shared_ptr<Settings>> others;

    int Secret() const { return _secret; }
    float Speed() const { return speed_; }
    void SetSpeed(float s) { speed_ = s * 2.0f; }  // visible proof that the setter ran

    static void Describe(TypeInfo<Settings>& t) {
        t.Field("count", &Settings::count);
        t.Field("ratio", &Settings::ratio);
        t.Field("precise", &Settings::precise);
        t.Field("flag", &Settings::flag);
        t.Field("label", &Settings::label);
        t.Field("small", &Settings::small);
        t.Field("v2", &Settings::v2);
        t.Field("v3", &Settings::v3);
        t.Field("v4", &Settings::v4);
        t.Field("rotation", &Settings::rotation);
        t.Field("color", &Settings::color);
        t.Field("mode", &Settings::mode);
        t.Field("plain", &Settings::plain);
        t.Field("state", &Settings::state);
        t.Field("list", &Settings::list);
        t.Field("bits", &Settings::bits);
        t.Field("packs", &Settings::packs);
        t.Field("option", &Settings::option);
        t.Field("next", &Settings::next);
        t.Field("others", &Settings::others);
        // Describe is a member of the class, so it may name a private field.
        t.Field("_secret", &Settings::_secret);
        // Goes through SetSpeed rather than writing speed_, so 1.5 in the JSON reads back as 3
        // from Speed().
        t.Property("speed", &Settings::SetSpeed);
    }

private:
    int _secret = 3;
    float speed_ = 0;
};

class DerivedSettings : public Settings {
public:
    float extra = 0;
    static void Describe(TypeInfo<DerivedSettings>& t) {
        // Names the parent type, so only the field added here has to be listed.
        t.Base<Settings>();
        t.Field("extra", &DerivedSettings::extra);
    }
};

class OtherAsset : public DataAsset {
public:
    int value = 0;
    static void Describe(TypeInfo<OtherAsset>& t) { t.Field("value", &OtherAsset::value); }
};

// --- components ---

/// Records its life-cycle calls, labelled with its object's name, into a shared trace.
inline std::vector<std::string>& Trace() {
    // A static in an inline function is one object for the whole program, so every file that
    // includes this header shares the trace. It also outlives a single test, which is why the
    // fixture's constructor clears it.
    static std::vector<std::string> trace;
    return trace;
}

class Probe : public Behaviour {
public:
    int value = 0;
    std::string tag;
    static void Describe(TypeInfo<Probe>& t) {
        t.Field("value", &Probe::value);
        t.Field("tag", &Probe::tag);
    }

protected:
    void Awake() override { Record("Awake"); }
    void OnEnable() override { Record("OnEnable"); }
    void OnDisable() override { Record("OnDisable"); }

private:
    void Record(const char* call) {
        // Gives "Name:Awake", or "Name.tag:Awake" when there is a tag. The tag is read at the time
        // of the call, so the label also shows whether the field was already filled in when the
        // hook ran.
        Trace().push_back(gameObject().Name() + (tag.empty() ? "" : "." + tag) + ":" + call);
    }
};

class SpecialProbe : public Probe {
public:
    static void Describe(TypeInfo<SpecialProbe>& t) { t.Base<Probe>(); }
};

/// A plain struct holding references, inside a list (a rope's points, for instance).
struct Link {
    Ref<Transform> point;
    bool locked = false;
    static void Describe(TypeInfo<Link>& t) {
        t.Field("point", &Link::point);
        t.Field("locked", &Link::locked);
    }
};

class Holder : public Behaviour {
public:
    Ref<GameObject> target;
    Ref<Transform> targetTransform;
    Ref<Probe> probe;
    Ref<Holder> self;
    std::vector<Ref<Probe>> probes;
    std::vector<Link> links;
    std::shared_ptr<Settings> settings;
    std::shared_ptr<Template> prefab;

    /// What the references read during Awake (they must be set before any creation hook runs).
    GameObject* targetAtAwake = nullptr;

    static void Describe(TypeInfo<Holder>& t) {
        t.Field("target", &Holder::target);
        t.Field("targetTransform", &Holder::targetTransform);
        t.Field("probe", &Holder::probe);
        t.Field("self", &Holder::self);
        t.Field("probes", &Holder::probes);
        t.Field("links", &Holder::links);
        t.Field("settings", &Holder::settings);
        t.Field("prefab", &Holder::prefab);
    }

protected:
    void Awake() override { targetAtAwake = target.Get(); }
};

/// An interface before the component base, so that the component is not at the start of the
/// object: field writes and references must still land on the right address.
struct Interface {
    virtual ~Interface() = default;
    virtual int Answer() const { return 42; }
    // With the virtual table pointer, these ints usually push the Behaviour part well past the
    // start of Interfaced, so a cast between the two has to change the address.
    int padding[4] = {0, 0, 0, 0};
};

class Interfaced : public Interface, public Behaviour {
public:
    int value = 0;
    Ref<Interfaced> other;
    static void Describe(TypeInfo<Interfaced>& t) {
        t.Field("value", &Interfaced::value);
        t.Field("other", &Interfaced::other);
    }
};

/// A plain component (not a behaviour), with no fields.
class Marker : public Component {};

// --- fixture ---

/// A world with a database over a fresh temporary content directory.
class AssetsTest : public ::testing::Test {
protected:
    // The content root and the type names must be in place before a test loads anything. Members
    // are built before this body runs, so root_ can be used here.
    AssetsTest() {
        db().SetContentRoot(root_);
        ComponentRegistry& c = db().Components();
        c.Register<Probe>("Probe");
        c.Register<SpecialProbe>("SpecialProbe");
        c.Register<Holder>("Holder");
        c.Register<Interfaced>("Interfaced");
        c.Register<Marker>("Marker");
        db().RegisterDataAsset<Settings>("Settings");
        db().RegisterDataAsset<DerivedSettings>("DerivedSettings");
        db().RegisterDataAsset<OtherAsset>("OtherAsset");
        Trace().clear();
    }
    AssetDatabase& db() { return tw_.world().Service<AssetDatabase>(); }
    Scene& scene() { return tw_.scene(); }
    const std::string& Root() const { return root_; }

    /// Writes `text` to <root>/<relative>.
    void Write(const std::string& relative, const std::string& text) {
        const std::filesystem::path path = std::filesystem::path(root_) / relative;
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of the statement, so a Load on the next line can
        // read the text. An existing file is replaced, which tests use to change an asset after
        // loading it.
        std::ofstream(path) << text;
    }

    /// Loads a template that must load.
    std::shared_ptr<Template> MustLoad(const std::string& id) {
        auto t = db().LoadTemplate(id);
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one. After a failure the test runs on and the caller gets null.
        EXPECT_TRUE(t.Ok()) << t.ErrorText();
        return t.Ok() ? *t : nullptr;
    }

    engine::testing::TestWorld tw_;

private:
    // Declared before root_, which is initialised from it: members are built in order of
    // declaration.
    engine::testing::TempFolder folder_{"assets"};
    const std::string root_ = folder_.path();
};

}  // namespace assets_test
