// Field descriptions of the animation components and clip definitions, and the AnimationClip loader.
//
// A clip is read into its plain definition field by field (so a value of the wrong kind fails at its
// pointer like any field), then built by AnimationClip::FromDefinition, whose first problem
// ("curves/1/property: unknown property ...") is turned back into a content error at that pointer.
#include "engine/anim/content_types.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animated_property.h"
#include "engine/anim/animation.h"
#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/clip_definition.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/fields.h"

namespace engine {

// ---------------------------------------------------------------------------------------------
// Components
// ---------------------------------------------------------------------------------------------

void Animation::Describe(TypeInfo<Animation>& t) {
    // Through the setters: the default clip joins the list whichever is written first.
    t.Property("clips", &Animation::SetClips);
    t.Property("clip", &Animation::SetClip);
    t.Property("playAutomatically", &Animation::SetPlayAutomatically);
}

void AnimatorState::Describe(TypeInfo<AnimatorState>& t) {
    t.Field("name", &AnimatorState::name);
    t.Field("clip", &AnimatorState::clip);
    t.Field("speed", &AnimatorState::speed);
    t.Field("loop", &AnimatorState::loop);
}

void Animator::Describe(TypeInfo<Animator>& t) {
    // Through the setters, which clamp negative speeds and replace states of the same name.
    t.Property("states", &Animator::SetStates);
    t.Property("defaultState", &Animator::SetDefaultState);
}

// ---------------------------------------------------------------------------------------------
// Clip definitions
// ---------------------------------------------------------------------------------------------

void KeyDefinition::Describe(TypeInfo<KeyDefinition>& t) {
    t.Field("time", &KeyDefinition::time);
    t.Field("value", &KeyDefinition::value);
    t.Field("inTangent", &KeyDefinition::inTangent);
    t.Field("outTangent", &KeyDefinition::outTangent);
}

void CurveDefinition::Describe(TypeInfo<CurveDefinition>& t) {
    t.Field("path", &CurveDefinition::path);
    t.Field("type", &CurveDefinition::type);
    t.Field("property", &CurveDefinition::property);
    t.Field("shape", &CurveDefinition::shape);
    t.Field("keys", &CurveDefinition::keys);
}

void ClipDefinition::Describe(TypeInfo<ClipDefinition>& t) {
    t.Field("name", &ClipDefinition::name);
    t.Field("length", &ClipDefinition::length);
    t.Field("wrapMode", &ClipDefinition::wrapMode);
    t.Field("curves", &ClipDefinition::curves);
}

namespace {

std::string FileStem(const std::string& file) {
    std::string stem = file;
    const std::size_t slash = stem.find_last_of('/');
    if (slash != std::string::npos) stem = stem.substr(slash + 1);
    const std::size_t dot = stem.find_last_of('.');
    if (dot != std::string::npos && dot > 0) stem.resize(dot);
    return stem;
}

/// The animatable properties of `type`, for the message about an unknown one.
std::string PropertiesOf(const std::string& type) {
    std::string list;
    const std::string prefix = type + ".";
    for (const std::string& name : AnimatedProperties::Names())
        if (name.compare(0, prefix.size(), prefix) == 0)
            list += (list.empty() ? "" : ", ") + name.substr(prefix.size());
    return list;
}

/// Fails at the place FromDefinition's message starts with ("curves/0/property: what").
[[noreturn]] void FailAtDefinitionError(const ClipDefinition& def, const std::string& error,
                                        ReadContext& ctx) {
    const std::size_t colon = error.find(": ");
    if (colon == std::string::npos) ctx.Fail("bad animation clip: " + error);
    std::vector<std::string> tokens;
    for (std::size_t start = 0; start <= colon;) {
        const std::size_t slash = error.find('/', start);
        const std::size_t end = slash == std::string::npos || slash > colon ? colon : slash;
        tokens.push_back(error.substr(start, end - start));
        start = end + 1;
    }
    std::string message = error.substr(colon + 2);
    // An unknown property: say which ones the type has, or that the type has none.
    if (tokens.size() == 3 && tokens[0] == "curves" && tokens[2] == "property") {
        const std::size_t index = std::strtoul(tokens[1].c_str(), nullptr, 10);
        if (index < def.curves.size()) {
            const std::string known = PropertiesOf(def.curves[index].type);
            message += known.empty() ? " (nothing of type \"" + def.curves[index].type + "\" is animatable)"
                                     : " (" + def.curves[index].type + " has: " + known + ")";
        }
    }
    std::vector<std::string> pointer = ctx.PointerTokens();
    pointer.insert(pointer.end(), tokens.begin(), tokens.end());
    ReadContext(ctx.Database(), ctx.File(), std::move(pointer)).Fail(message);
}

std::shared_ptr<AnimationClip> LoadClip(const Json& doc, ReadContext& ctx) {
    ClipDefinition def;
    for (const ErasedSetter& set :
         DescriptionOf<ClipDefinition>().Compile(doc, ctx, {"type"}, "AnimationClip"))
        set(&def, BuildContext{});
    if (!doc.Find("name")) def.name = FileStem(ctx.File());
    std::string error;
    auto clip = std::make_shared<AnimationClip>(AnimationClip::FromDefinition(def, &error));
    if (!error.empty()) FailAtDefinitionError(def, error, ctx);
    return clip;
}

}  // namespace

void RegisterAnimContentTypes(AssetDatabase& db) {
    ComponentRegistry& c = db.Components();
    c.Register<Animation>("Animation");
    c.Register<Animator>("Animator");
    db.RegisterLoader<AnimationClip>("AnimationClip", &LoadClip);
}

}  // namespace engine
