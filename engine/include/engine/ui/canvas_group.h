// engine/ui/canvas_group.h — alpha and interaction switches for a whole subtree of the interface.
//
// An enabled CanvasGroup multiplies its alpha into every graphic at and below its object (groups
// nest by multiplying), makes the buttons below it non-interactable when interactable is off, and
// hides the graphics below it from ray casts when blocksRaycasts is off. Panels fade through it.
// A disabled group has no effect.
#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/math.h"

namespace engine {

class GameObject;
template <class T>
class TypeInfo;

class CanvasGroup : public Behaviour {
public:
    CanvasGroup() = default;

    /// Always within 0..1 (writes are clamped; NaN reads 0).
    float Alpha() const { return alpha_; }
    void SetAlpha(float alpha) { alpha_ = alpha == alpha ? math::Clamp01(alpha) : 0.0f; }
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool on) { interactable_ = on; }
    bool BlocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool on) { blocksRaycasts_ = on; }

    /// Content fields "alpha", "interactable", "blocksRaycasts".
    static void Describe(TypeInfo<CanvasGroup>& t);

private:
    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
};

/// The product of the alphas of the enabled canvas groups at and above `object`.
float GroupAlphaOf(const GameObject& object);
/// False when an enabled canvas group at or above `object` is not interactable.
bool GroupsAllowInteraction(const GameObject& object);

}  // namespace engine
