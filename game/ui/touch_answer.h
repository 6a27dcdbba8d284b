// game/ui/touch_answer.h — a small ring where the finger lands when the touch can do nothing yet.
//
// TouchAnswer sits on the play screen's object with a ring element (`_ripple`). A press during
// play that no tool can take — the tool is still on its way in, the tools are being swapped, or
// the hammer is in the middle of a blow — shows the ring at the finger, growing and fading over
// kSeconds, so the player sees the touch was felt and that the game is not stuck.
#pragma once

#include "engine/assets/fields.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

class TouchAnswer : public engine::Behaviour {
public:
    static constexpr float kSeconds = 0.35f;

    /// Whether a press now would be taken by nothing (see the file comment).
    static bool PressFindsNoTool();

    /// Content field "_ripple" (the ring's rect transform).
    static void Describe(engine::TypeInfo<TouchAnswer>& t);

protected:
    void Update() override;
    void OnDisable() override;

private:
    engine::Ref<engine::RectTransform> _ripple;
    float age_ = -1.0f;  // seconds since the ring appeared; negative: not shown
    bool noToolLastFrame_ = false;
};
