// app/host/pointer_driver.h — gestures turned into pointer events over the host's frames.
//
// Every automation (the built-in player, the script runner and its sweep and drag-object
// commands) and every host drives the game through one PointerDriver: it feeds the world's
// InputService (screen pixels from the bottom-left) and runs frames through the host's step
// function, so a gesture means the same thing whoever makes it and whatever the clock does.
//
//   Step()          one frame; false once the step function refused one (the driver is then
//                   stopped for good and every later call returns false at once).
//   Latch()         frames until every event fed is in the frame state (at least one frame), so
//                   the next look at the game sees the events' effect.
//   RunSeconds(s)   frames until s seconds of game time have passed. A stopped clock (time
//                   scale 0) never gets there: s seconds of real time bound the wait then, and a
//                   slowed one is bounded by 4 s of real time per second asked for.
//   Down/Move/Up    a raw event, no frame run (the gesture code steers between frames).
//   Press/MoveTo/Release/Tap   the raw events, then Latch: a tap is a press and a release fed at
//                   once, which the latch shows in two frames (pressed, then released).
//   Glide(p, s)     the pointer in a straight line from where it is to p over s seconds of game
//                   time, one move per frame (ending on p, latched).
//
// Game time, not frames, is what every duration means, so a gesture takes as long at 20 fps as
// at 120 fps; frames only matter as the moments the pointer can be moved. The step function is
// the host's: headless it advances the virtual clock, in a window it waits for the display and
// polls the window's events. A host whose frames are driven from outside (a browser's animation
// frames) hands the driver a step function that yields to its frame loop and returns when the
// next frame has run.
//
// Recording: an observer set with SetObserver sees every event the driver feeds (the host's own
// events are seen at the InputService, see host/session_recorder.h).
#pragma once

#include <functional>

#include "engine/core/math.h"

namespace engine {
class World;
}

namespace app {

class PointerDriver {
public:
    /// Runs one frame; false when the run must stop instead (no frame was run).
    using StepFn = std::function<bool()>;

    PointerDriver(engine::World& world, StepFn step);

    engine::World& World() const { return world_; }

    bool Step();
    bool Stopped() const { return stopped_; }
    bool Latch();
    bool RunSeconds(double seconds);

    void Down(const engine::Vector2& p);
    void Move(const engine::Vector2& p);
    void Up();
    bool Press(const engine::Vector2& p);
    bool MoveTo(const engine::Vector2& p);
    bool Release();
    bool Tap(const engine::Vector2& p);
    bool Glide(const engine::Vector2& to, double seconds);

    /// Where the last pointer event was fed (the InputService's position before any).
    engine::Vector2 Pointer() const { return pointer_; }

private:
    engine::World& world_;
    StepFn step_;
    bool stopped_ = false;
    engine::Vector2 pointer_{0.0f, 0.0f};
};

}  // namespace app
