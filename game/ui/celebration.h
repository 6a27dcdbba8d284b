// game/ui/celebration.h — what the win screen adds to a win: confetti, a fanfare, a counted score.
//
// Celebration sits on the win screen's object next to its Panel. Each time the panel shows:
// - confetti (kPieces small coloured cards under `_confetti`, made once at creation) falls from
//   above the top of the screen, each card drifting, swaying and spinning, for kFallSeconds;
// - the fanfare clip (`_fanfare`, a synthesised sound) plays once on the audio source of this
//   object;
// - the label `_count` counts up from 0 to the number of the level just passed over
//   kCountSeconds and pops when it gets there.
// Everything runs on real time, so it plays the same whatever the game's time scale. The
// confetti draws its own random numbers: it never shifts the game's seeded sequence.
#pragma once

#include <memory>
#include <random>
#include <vector>

#include "engine/assets/fields.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

class Celebration : public engine::Behaviour {
public:
    static constexpr int kPieces = 70;
    static constexpr float kFallSeconds = 3.2f;
    static constexpr float kCountSeconds = 0.8f;

    /// Seconds since the last burst began; negative before the first.
    float BurstAge() const { return age_; }
    /// Starts the confetti, the fanfare and the count (the panel's show does this).
    void Burst();

    /// Content fields "_confetti" (the cards' parent), "_count" (a text), "_fanfare" (a clip),
    /// "colors" (the cards' colours).
    static void Describe(engine::TypeInfo<Celebration>& t);

    std::vector<engine::Color> colors{{1.0f, 0.82f, 0.24f, 1.0f},
                                      {0.93f, 0.3f, 0.36f, 1.0f},
                                      {0.3f, 0.72f, 0.95f, 1.0f},
                                      {0.45f, 0.85f, 0.4f, 1.0f},
                                      {0.75f, 0.45f, 0.95f, 1.0f}};

protected:
    void Awake() override;
    void Update() override;

private:
    struct Piece {
        engine::Ref<engine::RectTransform> rect;
        engine::Vector2 start;  // canvas units, from the bottom-left of `_confetti`
        float fall = 0;         // canvas units per second
        float swayRate = 0, swayWidth = 0, phase = 0;
        float spin = 0;   // degrees per second
        float delay = 0;  // seconds before it starts falling
    };
    void SetCount(int n);

    engine::Ref<engine::RectTransform> _confetti;
    engine::Ref<engine::Text> _count;
    std::shared_ptr<engine::AudioClip> _fanfare;

    std::vector<Piece> pieces_;
    std::minstd_rand random_{20270103u};
    float age_ = -1.0f;
    int target_ = 0;
    int shown_ = -1;
};
