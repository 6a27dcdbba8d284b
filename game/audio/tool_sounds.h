// game/audio/tool_sounds.h — the sound set of one hand tool.
//
// Held by each tool's settings asset and initialised by the tool before its first frame (the
// source lives under the tool). Every sound is a one-shot on the set's source, so sounds overlap
// the source's own playback and each other. The speed-dependent tools (spatula, sponge) call
// Move(speed) on every drag step; the others (grinder, water tube) call Move(); every tool calls
// Stop(0) when its drag ends:
//   moving  speed above 0.2: fade up to the top of the range when the volume is below 0.2, and
//           start a random moving clip whenever none is sounding;
//   stopped speed 0.2 or less after moving: one random stop clip (if there are any) and a fade
//           down to the bottom of the range over 0.5 s; a still sounding clip goes on, quieter.
// ActionEnd plays a per-action sound (the hammer's blows).
#pragma once

#include <memory>
#include <vector>

#include "engine/assets/fields.h"
#include "game/audio/sounds.h"

class ToolSounds : public Sounds {
public:
    /// Speed (and volume) at or below which a tool counts as stopped (silent).
    static constexpr float kThreshold = 0.2f;
    /// Fade-up times of Move() and Move(speed), and the fade-down time of Stop.
    static constexpr float kMoveFadeUp = 0.1f;
    static constexpr float kMovingFadeUp = 0.25f;
    static constexpr float kStopFadeDown = 0.5f;

    ToolSounds() = default;

    /// A drag step of a tool whose sound does not depend on its speed.
    void Move();
    /// A drag step of a speed-dependent tool: the moving rule, then the stopping rule.
    void Move(float speed);
    /// The stopping rule; also called with 0 when any tool's drag ends. Nothing unless the tool
    /// was moving.
    void Stop(float speed);
    /// Plays the action sound at `index`, or a random one when `random`. An index outside the
    /// list plays nothing (one log line).
    void ActionEnd(int index, bool random);

    /// Set by a moving step, cleared by a stop.
    bool Moved() const { return _moved; }

    const AudioClipList& ActionEndClips() const { return _actionEnd; }
    /// Authoring in code (content sets "_moving", "_stop", "_actionStart", "_actionEnd").
    void SetClips(AudioClipList moving, AudioClipList stop, AudioClipList actionEnd) {
        _moving = std::move(moving);
        _stop = std::move(stop);
        _actionEnd = std::move(actionEnd);
    }

    /// Content fields: those of Sounds, then "_moving", "_stop", "_actionStart", "_actionEnd".
    static void Describe(engine::TypeInfo<ToolSounds>& t);

private:
    void Moving(float speed);

    AudioClipList _moving;
    AudioClipList _stop;
    AudioClipList _actionStart;
    AudioClipList _actionEnd;
    bool _moved = false;
};
