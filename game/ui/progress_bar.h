// game/ui/progress_bar.h — the play screen's horizontal fill bar, which can also pulse.
//
// A plain object built by the play screen (panel_play.h) from the bar's fill image and living as
// long as the screen. The models set it with Update(current, goal) every played frame; the stage
// controllers empty or fill the image directly through `_bar` and pulse the whole bar (the bar's
// parent, frame included) with Scaling when a stage is won. Without an image every call does
// nothing.
#pragma once

#include "engine/core/object.h"
#include "engine/ui/image.h"

class ProgressBar {
public:
    /// Keeps `bar`, makes it a horizontally filled image and empties it.
    explicit ProgressBar(engine::Image* bar);

    /// Fill amount = current / max, clamped to 0..1 (0 / 0 empties it).
    void Update(float current, float max);
    /// Punches the scale of the bar's parent (the bar itself when it has none) around its current
    /// value: amplitude (scale, scale, scale), `duration` seconds, 10 swings, elasticity 1.
    void Scaling(float scale, float duration);

    /// The fill image; the stages write its fill amount directly (0..1, no clamping of their own).
    engine::Ref<engine::Image> _bar;
};
