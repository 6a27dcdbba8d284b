// Resolving a clip's binding against an object tree, shared by the clip and the players.
#pragma once

#include "engine/anim/animated_property.h"
#include "engine/anim/animation_clip.h"

namespace engine::anim_detail {

struct ResolvedBinding {
    Object* holder = nullptr;  // nullptr: the binding is skipped
    const AnimatedProperty* property = nullptr;
    int channel = 0;
};

/// Resolves `binding` under `root`; a missing path, property or component is logged once per
/// clip and binding and gives an empty result.
ResolvedBinding Resolve(const AnimationClip& clip, const CurveBinding& binding, GameObject& root);

}  // namespace engine::anim_detail
