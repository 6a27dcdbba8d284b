/*
 * Carries one scene object onto another by feeding pointer events and running frames in turn.
 * Every check that can fail comes before the press; after it, the run ends as done or stopped.
 * Each pass of the loop reads where both objects are on screen, moves the pointer if needed, then
 * steps a frame, so each correction rests on the result of the one before.
 */
#include "host/drag_object.h"

#include <algorithm>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "game/tools/i_draggable.h"
#include "host/pointer_driver.h"
#include "host/sweep.h"

namespace app {
namespace {

// Game-time comparisons allow for the clock's float steps adding up.
constexpr double kTimeEpsilon = 1e-6;

// The screen point of `object`, or nothing when it lies behind the camera.
std::optional<engine::Vector2> ScreenPoint(const engine::GameObject& object, const engine::Camera& camera) {
    const engine::Vector3 s = camera.WorldToScreenPoint(object.transform().Position());
    // Written as a negated test so that a depth of zero or NaN is refused too.
    if (!(s.z > 0.0f)) return std::nullopt;
    return engine::Vector2(s.x, s.y);
}

engine::Vector2 ClampToScreen(const engine::Vector2& p, float width, float height) {
    // The last pixel is size - 1, so a width of 1280 allows 0 to 1279. The inner max keeps the
    // upper bound from falling below the lower one when a dimension is zero, which `std::clamp`
    // requires.
    return {std::clamp(p.x, 0.0f, std::max(0.0f, width - 1.0f)),
            std::clamp(p.y, 0.0f, std::max(0.0f, height - 1.0f))};
}

// The first component of `object` that the drag detectors can drive, or nullptr.
IDraggable* DraggableOf(const engine::GameObject& object) {
    for (const auto& component : object.Components())
        if (auto* d = dynamic_cast<IDraggable*>(component.get())) return d;
    return nullptr;
}

}  // namespace

DragObjectOutcome RunDragObject(PointerDriver& driver, const std::string& a, const std::string& b,
                                double seconds, std::string& why) {
    engine::World& world = driver.World();
    engine::GameObject* carried = world.scene().Find(a);
    if (!carried) {
        why = "drag-object: no active object named \"" + a + "\"";
        return DragObjectOutcome::Failed;
    }
    engine::GameObject* onto = world.scene().Find(b);
    if (!onto) {
        why = "drag-object: no active object named \"" + b + "\"";
        return DragObjectOutcome::Failed;
    }
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera) {
        why = "drag-object: there is no main camera";
        return DragObjectOutcome::Failed;
    }
    const std::optional<engine::Vector2> start = ScreenPoint(*carried, *camera);
    if (!start) {
        why = "drag-object: \"" + a + "\" is behind the camera";
        return DragObjectOutcome::Failed;
    }
    if (!ScreenPoint(*onto, *camera)) {
        why = "drag-object: \"" + b + "\" is behind the camera";
        return DragObjectOutcome::Failed;
    }

    const auto width = static_cast<float>(world.ScreenWidth()),
               height = static_cast<float>(world.ScreenHeight());
    // Frames run between uses of these objects and may destroy them, so the loop asks the
    // references again instead of keeping the raw pointers.
    const engine::Ref<engine::GameObject> carriedRef(carried), ontoRef(onto);
    const DraggableRef draggable(DraggableOf(*carried));
    // Remembered from the start: a plain object is steered at once, while a draggable that has
    // since vanished must not be mistaken for one.
    const bool isDraggable = draggable.Get() != nullptr;

    const engine::TimeState& time = world.time();
    const double pressedAt = time.elapsed;
    if (!driver.Press(ClampToScreen(*start, width, height))) return DragObjectOutcome::Stopped;

    SweepSteering steering(driver.Pointer());
    std::optional<double> steerStart;
    engine::Vector2 from = *start;  // where the line to B starts
    engine::Vector2 target = *start;
    double lastFixed = time.fixedElapsed;
    for (;;) {
        engine::GameObject* object = carriedRef.Get();
        if (!object || !object->ActiveInHierarchy()) break;
        const double now = time.elapsed;
        // Two limits: before steering begins the time counts from the press, afterwards from the
        // first steered step. With `seconds` at 1, a drag that never begins is released after 1 s,
        // one that does 1.25 s after its start.
        if (steerStart ? now - *steerStart >= seconds + kDragObjectHoldSeconds - kTimeEpsilon
                       : now - pressedAt >= seconds - kTimeEpsilon)
            break;
        camera = engine::Camera::Main();
        // Steering waits for a new physics step; in a frame without one the pointer stays put, so
        // the same movement is not corrected twice.
        const bool stepped = time.fixedElapsed != lastFixed;
        lastFixed = time.fixedElapsed;
        std::optional<engine::Vector2> at = camera ? ScreenPoint(*object, *camera) : std::nullopt;
        // If B is gone or behind the camera, the last known target stays in use.
        if (engine::GameObject* b2 = ontoRef.Get(); camera && b2)
            if (std::optional<engine::Vector2> p = ScreenPoint(*b2, *camera)) target = *p;
        if (at) {
            IDraggable* d = draggable.Get();
            const bool ours = !isDraggable || (d && d->Dragged() && d->CanDragged());
            if (!ours) {
                // Not ours to steer now: stay on the object so that a drag grabs it where it is.
                const engine::Vector2 onObject = ClampToScreen(*at, width, height);
                steering.Restart(onObject);
                if (onObject != driver.Pointer()) driver.Move(onObject);
            } else if (stepped) {
                if (!steerStart) {
                    steerStart = now;
                    from = *at;
                }
                // Aims for the end of the coming frame: 0.48 s after the start with a 0.02 s frame
                // and `seconds` at 1, t is 0.5 and the aim is halfway. Past `seconds` the fraction
                // stays at 1, which holds A on B; a `seconds` of zero aims at B at once.
                const double t = now - *steerStart + static_cast<double>(time.deltaTime);
                const auto f = static_cast<float>(seconds > 0.0 ? std::min(1.0, t / seconds) : 1.0);
                driver.Move(steering.Next(*at, from + (target - from) * f, width, height));
            }
        }
        if (!driver.Step()) return DragObjectOutcome::Stopped;
    }
    if (!driver.Release()) return DragObjectOutcome::Stopped;
    return DragObjectOutcome::Done;
}

}  // namespace app
