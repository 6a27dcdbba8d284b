// game/ui/progress_text.h — the praise word of the play screen ("AMAZING!"), popping up with a
// fade, a scale-up and a wobble, and a sound.
//
// A plain object built by the play screen (panel_play.h) from its text label and an optional clip;
// it lives as long as the screen. The label starts transparent. Show(text, d, volume) restarts the
// pop from zero size and no alpha: the label is fully opaque and at its size 0.15 d later, wobbles
// about its facing axis until d, then fades out over 0.15 d (gone at 1.15 d). An earlier Show is
// not stopped; the size grown to is whatever the label has at the call. All tweens run in scaled
// game time with the tween service's default ease and stop silently if the label is destroyed.
#pragma once

#include <memory>
#include <string_view>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/ui/text.h"

class ProgressText {
public:
    /// Share of `duration` that the fade-in, the scale-up and the fade-out each take.
    static constexpr float kFadeShare = 0.15f;
    /// Largest swing of the wobble, degrees about the label's forward axis.
    static constexpr float kWobbleDegrees = 15.0f;

    /// Keeps `text` and makes it transparent. With a clip, adds an audio source to the label's
    /// object for the praise sound; without one (nullptr) the widget stays silent.
    ProgressText(engine::Text* text, std::shared_ptr<engine::AudioClip> sound);

    /// Shows `text` upper-cased for `duration` seconds and plays the clip once at `volume` (0..1).
    void Show(std::string_view text, float duration, float volume);

    /// The audio source added for the clip; nullptr without one.
    engine::AudioSource* Source() const { return _audioSource.Get(); }

private:
    engine::Ref<engine::Text> _text;
    std::shared_ptr<engine::AudioClip> _sound;
    engine::Ref<engine::AudioSource> _audioSource;
};
