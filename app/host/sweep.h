// app/host/sweep.h — the script command `sweep A S`: the stage's current tool scrubs over A.
//
// A sweep presses on the screen point of the stage's current tool (Singleton<Cleaner>), then
// steers the pointer so that the tool's own screen point runs a zigzag over A's on-screen bounds,
// and releases when S seconds of game time have passed, the stage's current tool has changed or
// the game state is no longer Play, whichever comes first.
//
// The steering is a closed loop on where the tool actually is, because the pointer does not map
// to the tool one to one: the tool keeps its grab offset, glides, is kept in view, and runs ahead
// of the finger by the slide (the finger's travel times the slide ratios, saturating). After each
// frame in which a physics step ran (the tool only moves in physics steps), the pointer moves by
// the tool's distance from where the zigzag will be next frame, divided by the largest gain (tool
// pixels per pointer pixel) seen on that axis in the last few steps. Taking the largest recent
// gain keeps the loop from overshooting when the slide's saturation changes the gain from one
// step to the next. Until the tool is being dragged (an entrance or a hand-over still running)
// the pointer stays on the tool, so the drag grabs it where it is.
//
// The zigzag is made of vertical strokes (up, then down, 0.5 s each) that advance across the
// bounds and bounce between the left and right edges, 8.25 strokes per crossing: a person scrapes
// a hoof that way, and upward strokes are what the spatula cleans best with. The quarter stroke
// puts every round trip half a stroke out of step with the one before, so the second round trip
// runs through the gaps that the first left.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/math.h"

namespace engine {
class Camera;
class GameObject;
class World;
}  // namespace engine

namespace app {

class PointerDriver;

/// Seconds of one vertical stroke and strokes per crossing of the bounds.
inline constexpr double kSweepStrokeSeconds = 0.5;
inline constexpr double kSweepStrokesPerCrossing = 8.25;
/// Share of the bounds left out at each edge, so the tool stays over the object.
inline constexpr float kSweepInset = 0.08f;

/// The screen rectangle (pixels from the bottom-left) around `object`'s shape as `camera` sees it,
/// clipped to the screen of `width` x `height`: its own visible renderers, else its own active
/// colliders, else those of its active descendants (renderers first). What hangs below an object
/// that has a shape of its own (mud lumps falling off a hoof) does not count. Empty when nothing
/// is found, when a box lies behind the camera, or when the rectangle is off screen.
std::optional<engine::Rect> ScreenBounds(const engine::GameObject& object, const engine::Camera& camera,
                                         float width, float height);

/// The zigzag's point `t` seconds after it began, inside `bounds` (inset by kSweepInset); it
/// starts at the bottom-left corner.
engine::Vector2 ZigzagPoint(const engine::Rect& bounds, double t);

/// The pointer half of the closed loop, one axis pair at a time.
class SweepSteering {
public:
    /// Gain samples kept per axis (the largest one is used).
    static constexpr std::size_t kWindow = 8;
    /// Share of the remaining distance closed per step.
    static constexpr float kCorrection = 0.8f;

    explicit SweepSteering(const engine::Vector2& pointer) : pointer_(pointer) {}

    /// The pointer for the next frame after a physics step left the tool at `tool` (screen
    /// pixels), aiming at `desired`. The pointer is kept inside `width` x `height`.
    engine::Vector2 Next(const engine::Vector2& tool, const engine::Vector2& desired, float width,
                         float height);
    /// Forgets the gain history and the previous sample (the tool was moved by something else).
    void Restart(const engine::Vector2& pointer);

    engine::Vector2 Pointer() const { return pointer_; }
    /// The gain used on each axis by the last Next.
    engine::Vector2 Gain() const { return gain_; }

private:
    engine::Vector2 pointer_;
    std::optional<engine::Vector2> lastPointer_;
    engine::Vector2 lastTool_{0.0f, 0.0f};
    std::array<std::array<float, kWindow>, 2> samples_{};
    std::array<std::size_t, 2> sampleCount_{};
    std::array<std::size_t, 2> nextSample_{};
    engine::Vector2 gain_{1.0f, 1.0f};
};

enum class SweepOutcome {
    Done,     // the sweep ran and released
    Failed,   // it could not begin: `why` says what was missing
    Stopped,  // the step function refused a frame
};

/// Runs `sweep target seconds` through `driver` (its pointer is where the sweep starts from and
/// is left where it ended). On Failed, `why` is set and no event was fed. `zigzagTime`, when
/// given, is how far into the zigzag (seconds) the sweep begins, and is moved on as the zigzag
/// runs: a caller whose sweeps are cut short carries it from one sweep to the next, so that each
/// goes on where the last left off instead of going over the bottom-left corner again. Without it
/// every sweep starts at the corner. `goOn`, when given, is asked before every frame of the sweep;
/// false ends the sweep there (released, Done), as a finger lifted early.
SweepOutcome RunSweep(PointerDriver& driver, const std::string& target, double seconds, std::string& why,
                      double* zigzagTime = nullptr, const std::function<bool()>& goOn = {});

}  // namespace app
