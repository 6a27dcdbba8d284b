#include "host/pointer_driver.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/platform/input.h"

namespace app {
namespace {

// Game-time comparisons allow for the clock's float steps adding up.
constexpr double kTimeEpsilon = 1e-6;
// Real seconds a wait may take per game second asked for, should the clock be slowed.
constexpr double kSlowClockBound = 4.0;

}  // namespace

PointerDriver::PointerDriver(engine::World& world, StepFn step)
    : world_(world), step_(std::move(step)), pointer_(world.Service<engine::InputService>().Position()) {}

bool PointerDriver::Step() {
    if (stopped_) return false;
    if (!step_ || !step_()) {
        stopped_ = true;
        return false;
    }
    return true;
}

bool PointerDriver::Latch() {
    auto& input = world_.Service<engine::InputService>();
    do {
        if (!Step()) return false;
    } while (input.PendingEvents() > 0);
    return true;
}

bool PointerDriver::RunSeconds(double seconds) {
    const engine::TimeState& t = world_.time();
    const double start = t.elapsed, realStart = t.unscaledElapsed;
    while (t.elapsed - start < seconds - kTimeEpsilon) {
        const double real = t.unscaledElapsed - realStart;
        if (t.timeScale <= 0.0f && real >= seconds - kTimeEpsilon) break;  // a stopped clock
        if (real >= kSlowClockBound * seconds) break;                      // a slowed one
        if (!Step()) return false;
    }
    return !stopped_;
}

void PointerDriver::Down(const engine::Vector2& p) {
    pointer_ = p;
    world_.Service<engine::InputService>().PointerDown(p);
}

void PointerDriver::Move(const engine::Vector2& p) {
    pointer_ = p;
    world_.Service<engine::InputService>().PointerMove(p);
}

void PointerDriver::Up() {
    world_.Service<engine::InputService>().PointerUp(pointer_);
}

bool PointerDriver::Press(const engine::Vector2& p) {
    Down(p);
    return Latch();
}

bool PointerDriver::MoveTo(const engine::Vector2& p) {
    Move(p);
    return Latch();
}

bool PointerDriver::Release() {
    Up();
    return Latch();
}

bool PointerDriver::Tap(const engine::Vector2& p) {
    Down(p);
    Up();
    return Latch();
}

bool PointerDriver::Glide(const engine::Vector2& to, double seconds) {
    const engine::Vector2 from = pointer_;
    const engine::TimeState& t = world_.time();
    const double start = t.elapsed, realStart = t.unscaledElapsed;
    while (seconds > 0 && t.elapsed - start < seconds - kTimeEpsilon) {
        if (t.unscaledElapsed - realStart >= kSlowClockBound * seconds) break;  // a stopped or slowed clock
        // Where the pointer should be when the coming frame ends, taking it as long as the last.
        const double f = std::min(1.0, (t.elapsed - start + static_cast<double>(t.deltaTime)) / seconds);
        Move(from + (to - from) * static_cast<float>(f));
        if (!Step()) return false;
        if (f >= 1.0) break;
    }
    if (pointer_ != to) Move(to);
    return world_.Service<engine::InputService>().PendingEvents() > 0 ? Latch() : !stopped_;
}

}  // namespace app
