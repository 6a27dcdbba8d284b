// Clips: wrap modes, sampling onto an object tree, missing parts, registered properties and
// building clips from plain definitions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim_fixture.h"
#include "engine/anim/animated_property.h"
#include "engine/anim/clip_definition.h"
#include "engine/core/transform.h"

namespace engine::testing {
namespace {

// WrapTime turns any running time, negative ones included, into a time within the clip. PingPong
// repeats every two lengths, so at length 2 the time 3.5 is on the way back, at 4 - 3.5 = 0.5.
TEST(AnimationClip, WrapModesMapTimesIntoTheClip) {
    struct Case {
        double time;
        float once, loop, pingPong, clampForever;
    };
    // A clip of length 2.
    const Case cases[] = {
        {-0.5, 0, 1.5f, 0.5f, 0}, {0, 0, 0, 0, 0},         {0.5, 0.5f, 0.5f, 0.5f, 0.5f},
        {2, 2, 0, 2, 2},          {2.5, 2, 0.5f, 1.5f, 2}, {3.5, 2, 1.5f, 0.5f, 2},
        {4, 2, 0, 0, 2},          {5, 2, 1, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_FLOAT_EQ(AnimationClip::WrapTime(c.time, 2, WrapMode::Once), c.once);
        EXPECT_FLOAT_EQ(AnimationClip::WrapTime(c.time, 2, WrapMode::Loop), c.loop);
        EXPECT_FLOAT_EQ(AnimationClip::WrapTime(c.time, 2, WrapMode::PingPong), c.pingPong);
        EXPECT_FLOAT_EQ(AnimationClip::WrapTime(c.time, 2, WrapMode::ClampForever), c.clampForever);
    }
    // Zero length gives time 0, with no division by the length.
    EXPECT_EQ(AnimationClip::WrapTime(3, 0, WrapMode::Loop), 0);  // a clip without length
}

// A four-level tree and a one-second clip that binds a different kind of property at each level:
// scale on the root, angles on Leg, position on Lower and the active switch on Hoof. Paths are
// relative to the sampled object, and the empty path is that object itself.
class ClipSampling : public AnimTest {
protected:
    void SetUp() override {
        horse_ = Make("Horse");
        leg_ = Make("Leg", horse_);
        lower_ = Make("Lower", leg_);
        hoof_ = Make("Hoof", lower_);
        lift_ = std::make_shared<AnimationClip>("lift leg", 1.0f, WrapMode::Once);
        lift_->AddCurve("Leg/Lower", "Transform", "localPosition.y", AnimationCurve::Linear(0, 0, 1, 2));
        lift_->AddLocalEulerAngles("Leg", {{0, Vector3(0)}, {1, Vector3(0, 0, 40)}}, CurveShape::Linear);
        lift_->AddLocalScale("", {{0, Vector3(1)}, {1, Vector3(2)}}, CurveShape::Linear);
        // The switch is stepped, not blended: the hoof stays on until 0.5 s and is off from
        // exactly then.
        lift_->AddActive("Leg/Lower/Hoof", {{0, true}, {0.5f, false}});
    }
    GameObject* horse_ = nullptr;
    GameObject* leg_ = nullptr;
    GameObject* lower_ = nullptr;
    GameObject* hoof_ = nullptr;
    std::shared_ptr<AnimationClip> lift_;
};

TEST_F(ClipSampling, WritesEveryBindingOnTheTree) {
    struct Case {
        float time;
        float lowerY, legZ, scale;
        bool hoofActive;
    };
    // At 0.25 s a quarter of each range is covered: 2 * 0.25 = 0.5 for y, 40 * 0.25 = 10 degrees
    // and 1 + 0.25 for the scale. The last row comes after rows that switched the hoof off, so it
    // also proves that an inactive object is still found and switched on again.
    const Case cases[] = {
        {0, 0, 0, 1, true},   {0.25f, 0.5f, 10, 1.25f, true}, {0.5f, 1, 20, 1.5f, false},
        {1, 2, 40, 2, false}, {3, 2, 40, 2, false},  // past the end of a Once clip: the last pose
        {-1, 0, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        lift_->SampleAnimation(*horse_, c.time);
        EXPECT_FLOAT_EQ(lower_->transform().LocalPosition().y, c.lowerY);
        EXPECT_NEAR(leg_->transform().LocalEulerAngles().z, c.legZ, 1e-3f);
        EXPECT_TRUE(math::ApproxEqual(horse_->transform().LocalScale(), Vector3(c.scale)));
        EXPECT_EQ(hoof_->ActiveSelf(), c.hoofActive);
    }
    // An empty log means that every binding found its object and its property.
    EXPECT_EQ(tw_.log().Lines().size(), 0u);
}

// SampleAnimation applies the clip's wrap mode itself. Time 1.25 loops to 0.25, where y is 0.5,
// and ping-pongs to 0.75, where y is 1.5.
TEST_F(ClipSampling, LoopingClipWrapsWhenSampled) {
    lift_->SetWrap(WrapMode::Loop);
    lift_->SampleAnimation(*horse_, 1.25f);
    EXPECT_FLOAT_EQ(lower_->transform().LocalPosition().y, 0.5f);
    lift_->SetWrap(WrapMode::PingPong);
    lift_->SampleAnimation(*horse_, 1.25f);
    EXPECT_FLOAT_EQ(lower_->transform().LocalPosition().y, 1.5f);
}

// Three bindings fail in different ways: no such object, no such property, no such component type.
// None of them may stop the bindings that do resolve.
TEST_F(ClipSampling, MissingPartsAreSkippedAndLoggedOncePerClip) {
    lift_->AddCurve("Tail", "Transform", "localPosition.x", AnimationCurve::Constant(1));
    lift_->AddCurve("Leg", "Transform", "localPositon.x", AnimationCurve::Constant(1));  // misspelt
    lift_->AddCurve("Leg", "Gauge", "level", AnimationCurve::Constant(1));               // never registered
    // Sampling three times is what shows that each problem is logged once and not on every sample.
    for (int i = 0; i < 3; ++i) lift_->SampleAnimation(*horse_, 1);
    EXPECT_EQ(tw_.log().Count("no object at path 'Tail'"), 1);
    EXPECT_EQ(tw_.log().Count("unknown property Transform.localPositon.x"), 1);
    EXPECT_EQ(tw_.log().Count("unknown property Gauge.level"), 1);
    EXPECT_FLOAT_EQ(lower_->transform().LocalPosition().y, 2);  // the rest still applies

    // Another clip reports its own missing path once.
    auto other = HoldX("other", 1, 1, WrapMode::Once, "Tail");
    other->SampleAnimation(*horse_, 0);
    other->SampleAnimation(*horse_, 0);
    // The log still holds the line from the first clip, so two means one from each clip.
    EXPECT_EQ(tw_.log().Count("no object at path 'Tail'"), 2);
}

// A component of another module with an animatable float.
class Gauge : public Component {
public:
    float Level() const { return level_; }
    void SetLevel(float v) { level_ = v; }

private:
    float level_ = 0;
};

// A module can make its own component animatable by giving a type name, a property name, a getter
// and a setter.
TEST_F(ClipSampling, PropertiesRegisteredByOtherModulesAreAnimated) {
    // Clips refer to the registered name "Meter", not to the class name, so "Gauge.level" in the
    // test above stays unknown.
    ASSERT_TRUE(AnimatedProperties::RegisterFloat<Gauge>(
        "Meter", "level", [](const Gauge& g) { return g.Level(); },
        [](Gauge& g, float v) { g.SetLevel(v); }));
    Gauge* gauge = lower_->AddComponent<Gauge>();
    auto fill = std::make_shared<AnimationClip>("fill", 1.0f);
    fill->AddCurve("Leg/Lower", "Meter", "level", AnimationCurve::Linear(0, 0, 1, 0.8f));
    fill->AddCurve("Leg", "Meter", "level", AnimationCurve::Constant(1));  // Leg has no Gauge
    fill->SampleAnimation(*horse_, 0.5f);
    fill->SampleAnimation(*horse_, 0.75f);
    // The second sample overwrites the first: 0.8 * 0.75 = 0.6.
    EXPECT_FLOAT_EQ(gauge->Level(), 0.6f);
    // A known property on an object that lacks the component is a separate case with its own
    // message, also logged once over the two samples.
    EXPECT_EQ(tw_.log().Count("'Leg' has no Meter for Meter.level"), 1);

    const auto names = AnimatedProperties::Names();
    // A property with a single value is listed without a channel suffix, one with several as an
    // entry per channel, such as localRotation.w.
    EXPECT_NE(std::find(names.begin(), names.end(), "Meter.level"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "Transform.localRotation.w"), names.end());
}

// Resolve splits a name such as "localScale.y" into its group and a channel index, with x, y, z, w
// as 0 to 3.
TEST(AnimatedProperties, ResolvesGroupsAndChannels) {
    struct Case {
        const char* type;
        const char* property;
        const char* group;  // nullptr: unknown
        int channel;
    };
    // The unknown rows are a vector without a channel, a fourth channel on a three-part vector, a
    // property of another type, and a channel on a single value.
    const Case cases[] = {
        {"Transform", "localPosition.x", "localPosition", 0},
        {"Transform", "localEulerAngles.z", "localEulerAngles", 2},
        {"Transform", "localRotation.w", "localRotation", 3},
        {"Transform", "localScale.y", "localScale", 1},
        {"GameObject", "active", "active", 0},
        {"Transform", "localPosition", nullptr, 0},
        {"Transform", "localPosition.w", nullptr, 0},
        {"GameObject", "localPosition.x", nullptr, 0},
        {"GameObject", "active.x", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "." + c.property);
        const auto r = AnimatedProperties::Resolve(c.type, c.property);
        // For an unknown name only the null property counts, so the channel is not compared.
        if (!c.group) {
            EXPECT_EQ(r.property, nullptr);
            continue;
        }
        ASSERT_NE(r.property, nullptr);
        EXPECT_EQ(r.property->name, c.group);
        EXPECT_EQ(r.channel, c.channel);
    }
}

// An entry with no functions to find, read and write its value is refused as a whole, so a later
// lookup does not meet it half filled.
TEST(AnimatedProperties, RefusesIncompleteEntries) {
    AnimatedProperty p;
    p.type = "Broken";
    p.name = "value";
    EXPECT_FALSE(AnimatedProperties::Register(p));  // no find/read/write
    EXPECT_EQ(AnimatedProperties::Find("Broken", "value"), nullptr);
}

TEST(AnimationClip, LengthsFromTheClipOrItsCurves) {
    AnimationClip clip("nod", 1.5f);
    EXPECT_EQ(clip.Length(), 1.5f);
    clip.AddCurve("Head", "Transform", "localEulerAngles.x", AnimationCurve::Linear(0, 0, 2.25f, 10));
    EXPECT_EQ(clip.Length(), 1.5f);  // an explicit length stays until asked
    // The last key is at 2.25 s, so the length grows from 1.5 to that.
    clip.FitLengthToCurves();
    EXPECT_EQ(clip.Length(), 2.25f);
    // A negative length is stored as 0, not refused.
    clip.SetLength(-3);
    EXPECT_EQ(clip.Length(), 0);

    // A binding for the same path and property is replaced, not added.
    const auto revision = clip.Revision();
    clip.AddCurve("Head", "Transform", "localEulerAngles.x", AnimationCurve::Constant(1));
    EXPECT_EQ(clip.Bindings().size(), 1u);
    // Replacing a curve leaves the number of bindings at 1, so the revision is what tells a reader
    // of the clip that it has changed.
    EXPECT_GT(clip.Revision(), revision);
}

// FromDefinition returns a usable clip even when it reports a problem. Each row therefore checks
// the message and also what is left of the clip: its length, wrap mode and number of bindings.
TEST(ClipDefinition, BuildsClipsAndNamesTheFirstProblem) {
    // The type is left at its default, which is Transform, as the message for the misspelt
    // property shows.
    auto curve = [](std::string property, std::string shape, std::vector<KeyDefinition> keys) {
        CurveDefinition c;
        c.path = "Head";
        c.property = std::move(property);
        c.shape = std::move(shape);
        c.keys = std::move(keys);
        return c;
    };
    struct Case {
        std::string what;
        ClipDefinition def;
        std::string error;  // substring; empty: none
        float length;
        WrapMode wrap;
        std::size_t bindings;
    };
    std::vector<Case> cases;
    // Length 0 in a definition means "take it from the keys", here 0.8 s. The wrap mode is written
    // in lower case and is still read as Loop.
    cases.push_back({"length from the last key",
                     {"nod", 0, "loop", {curve("localEulerAngles.x", "smooth", {{0, 0}, {0.8f, 20}})}},
                     "",
                     0.8f,
                     WrapMode::Loop,
                     1});
    // Each key here is time, value, slope in and slope out. The explicit length of 2 wins over the
    // last key at 1.
    cases.push_back(
        {"explicit length and tangents",
         {"swish", 2, "PingPong", {curve("localPosition.y", "tangents", {{0, 0, 0, 1}, {1, 0, 1, 0}})}},
         "",
         2,
         WrapMode::PingPong,
         1});
    // An unknown wrap mode falls back to Once.
    cases.push_back({"unknown wrap mode",
                     {"a", 1, "Forever", {}},
                     "wrapMode: unknown wrap mode 'Forever'",
                     1,
                     WrapMode::Once,
                     0});
    // Only the curve with the bad property is dropped. The message gives its index in the list,
    // and the second curve is still bound.
    cases.push_back(
        {"unknown property",
         {"b",
          1,
          "Once",
          {curve("localPositon.x", "linear", {{0, 0}}), curve("localScale.x", "linear", {{0, 1}})}},
         "curves/0/property: unknown property Transform.localPositon.x",
         1,
         WrapMode::Once,
         1});
    // With an unknown shape the curve is kept, unlike one with an unknown property or without
    // keys.
    cases.push_back({"unknown shape",
                     {"c", 1, "Once", {curve("localScale.x", "bouncy", {{0, 1}})}},
                     "curves/0/shape: unknown shape 'bouncy'",
                     1,
                     WrapMode::Once,
                     1});
    cases.push_back({"curve without keys",
                     {"d", 1, "Once", {curve("localScale.x", "linear", {})}},
                     "curves/0/keys",
                     1,
                     WrapMode::Once,
                     0});
    // The problem is reported and the length becomes 0.
    cases.push_back(
        {"negative length", {"e", -1, "Once", {}}, "length: must be 0 or more", 0, WrapMode::Once, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        const AnimationClip clip = AnimationClip::FromDefinition(c.def, &error);
        if (c.error.empty()) {
            EXPECT_EQ(error, "");
        } else {
            // The expected text is searched for as a part of the message, so the wording around it
            // may change.
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
        EXPECT_EQ(clip.Name(), c.def.name);
        EXPECT_FLOAT_EQ(clip.Length(), c.length);
        EXPECT_EQ(clip.Wrap(), c.wrap);
        EXPECT_EQ(clip.Bindings().size(), c.bindings);
    }
}

// The error argument is optional. Between the keys the curve is a cubic through value 0 at both
// ends with slope 1 at each.
TEST(ClipDefinition, TangentKeysKeepTheirSlopes) {
    ClipDefinition def{"t", 1, "Once", {}};
    def.curves.push_back({"", "Transform", "localPosition.x", "tangents", {{0, 0, 0, 1}, {1, 0, 1, 0}}});
    const AnimationClip clip = AnimationClip::FromDefinition(def);
    ASSERT_EQ(clip.Bindings().size(), 1u);
    // At t = 0.25 the start slope adds t^3 - 2t^2 + t = 0.140625 and the end slope t^3 - t^2 =
    // -0.046875, together 0.09375. If the slopes were lost, the curve would be flat at 0.
    EXPECT_FLOAT_EQ(clip.Bindings()[0].curve.Evaluate(0.25f), 0.09375f);
}

}  // namespace
}  // namespace engine::testing
