/*
 * Pops a word up on a label with overlapping tweens and an optional sound. Show first puts the
 * label in its starting pose, then starts fade-in, growth and wobble together. The end of the
 * wobble triggers the fade-out.
 */
#include "game/ui/progress_text.h"

#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/tween/kinds.h"
#include "game/ui/screen_text.h"

namespace {

// A colour tween of the label; the label is its lifetime, so the getter and setter only run
// while it lives.
engine::Tween FadeTo(engine::Text* label, const engine::Color& end, float duration) {
    return engine::tween::To(
        label, [label]() { return label->Color(); }, [label](engine::Color c) { label->SetColor(c); }, end,
        duration);
}

}  // namespace

ProgressText::ProgressText(engine::Text* text, std::shared_ptr<engine::AudioClip> sound) : _text(text) {
    if (!text) return;
    text->SetColor(text->Color().WithAlpha(0.0f));
    // The source is added only along with a clip, so Show's test of the source covers the clip
    // too.
    if (!sound) return;
    _sound = std::move(sound);
    _audioSource.Reset(text->gameObject().AddComponent<engine::AudioSource>());
}

void ProgressText::Show(std::string_view text, float duration, float volume) {
    engine::Text* label = _text.Get();
    if (!label) return;
    engine::Transform& t = label->transform();

    const engine::Color hidden = label->Color().WithAlpha(0.0f);
    // Read before the scale is zeroed below, or the label would grow to nothing.
    const engine::Vector3 targetScale = t.LocalScale();

    t.SetLocalScale(engine::Vector3(0.0f));
    label->SetColor(hidden);
    label->SetText(UpperCase(text));

    // For a duration of 2 s this is 0.3 s: opaque at 0.3, wobbling until 2, gone at 2.3.
    const float popTime = kFadeShare * duration;
    FadeTo(label, hidden.WithAlpha(1.0f), popTime);
    engine::tween::Scale(&t, targetScale, popTime);

    // The completion runs later, when the label may be gone, so it holds a reference to test again
    // instead of the raw pointer.
    engine::Ref<engine::Text> weak(label);
    engine::tween::PunchRotation(&t, t.Forward() * kWobbleDegrees, duration, 10, 1.0f)
        .OnComplete([weak, hidden, popTime]() {
            if (engine::Text* l = weak.Get()) FadeTo(l, hidden, popTime);
        });

    if (engine::AudioSource* source = _audioSource.Get()) {
        source->SetVolume(volume);
        source->PlayOneShot(_sound);
    }
}
