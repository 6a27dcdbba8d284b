// engine/tween/material_tweens.h — tweens of a material's named float and colour properties.
//
// The material is held weakly: when the last owner lets it go (its renderer destroyed with the
// level, say), the tween is killed silently. A material that outlives the object the tween is
// started for (one loaded with shared data, which every copy of a level uses) should have its
// tween linked to that object (Tween::SetLink). A property never set starts from the material's
// fallback (0 for floats, white for colours). Timing as in engine/tween/tween.h; the tween runs in
// the current world.
#pragma once

#include <memory>
#include <string>

#include "engine/render/material.h"
#include "engine/tween/tween.h"

namespace engine::tween {

/// The float `property` of `material` to `end` over `duration` seconds. Null material: inactive.
Tween MaterialFloat(const std::shared_ptr<Material>& material, std::string property, float end,
                    float duration);
/// The colour `property` of `material` to `end` over `duration` seconds. Null material: inactive.
Tween MaterialColor(const std::shared_ptr<Material>& material, std::string property, const Color& end,
                    float duration);

}  // namespace engine::tween
