/*
 * Moves the pointer so that the stage's current tool traces a zigzag over a named object. RunSweep
 * checks its preconditions, presses on the tool, then loops frame by frame: ScreenBounds gives the
 * target rectangle, ZigzagPoint the spot in it for the coming frame, and SweepSteering the pointer
 * position meant to bring the tool there. The driver feeds the move and runs the frame, and where
 * the tool ends up is the next measurement. While the tool is not being dragged, the gain history
 * is dropped but the zigzag time is held.
 */
#include "host/sweep.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/framework/ui_manager.h"
#include "game/stages/cleaner.h"
#include "game/tools/i_draggable.h"
#include "host/pointer_driver.h"

namespace app {
namespace {

// Game-time comparisons allow for the clock's float steps adding up.
constexpr double kTimeEpsilon = 1e-6;
// Pointer moves below this many pixels say nothing about the gain.
constexpr float kMinSampleMove = 1.0f;
// Limits of one gain sample: a tool pinned at the view's edge answers almost nothing, and a
// saturated slide can answer a lot.
constexpr float kMinGain = 0.2f;
constexpr float kMaxGain = 50.0f;

// 0 -> 1 -> 0 over `period`.
double Triangle(double t, double period) {
    // The phase is the fraction of the current period: with a period of 1, t = 0.75 gives phase
    // 0.75 and a result of 0.5, on the way back down.
    const double phase = t / period - std::floor(t / period);
    return phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase;
}

// Grows `rect` (given by min/max) by the screen points of the eight corners of `box`; false when
// a corner lies behind the camera.
bool AddBox(const engine::Bounds& box, const engine::Camera& camera, engine::Vector2& lo,
            engine::Vector2& hi) {
    const engine::Vector3 mn = box.Min(), mx = box.Max();
    for (int i = 0; i < 8; ++i) {
        const engine::Vector3 corner((i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z);
        const engine::Vector3 s = camera.WorldToScreenPoint(corner);
        // Written as a negated test so that a NaN depth is rejected too. The rectangle may already
        // be partly grown by then, so the caller must discard it.
        if (!(s.z > 0.0f)) return false;
        lo.x = std::min(lo.x, s.x);
        lo.y = std::min(lo.y, s.y);
        hi.x = std::max(hi.x, s.x);
        hi.y = std::max(hi.y, s.y);
    }
    return true;
}

engine::Vector2 ToolScreenPoint(IDraggable& tool, const engine::Camera& camera) {
    const engine::Vector3 s = camera.WorldToScreenPoint(tool.Transform()->Position());
    return {s.x, s.y};
}

engine::Vector2 ClampToScreen(const engine::Vector2& p, float width, float height) {
    // The last pixel is width - 1, so 1280 allows up to 1279. The inner max keeps the upper limit
    // from falling below the lower one, which std::clamp does not allow, when the size is 0.
    return {std::clamp(p.x, 0.0f, std::max(0.0f, width - 1.0f)),
            std::clamp(p.y, 0.0f, std::max(0.0f, height - 1.0f))};
}

bool InPlay() {
    const UIManager* ui = UIManager::Default();
    return ui && ui->CurState() == UIManager::State::Play;
}

}  // namespace

std::optional<engine::Rect> ScreenBounds(const engine::GameObject& object, const engine::Camera& camera,
                                         float width, float height) {
    if (!object.ActiveInHierarchy()) return std::nullopt;
    // The inverted infinite rectangle makes the first projected corner set all four limits.
    engine::Vector2 lo(INFINITY, INFINITY), hi(-INFINITY, -INFINITY);
    bool any = false;
    bool behind = false;
    auto addRenderers = [&](const std::vector<engine::MeshRenderer*>& renderers) {
        for (const engine::MeshRenderer* r : renderers) {
            if (!r->IsVisible()) continue;
            // Once one box has failed, the rest are no longer projected, since the whole result is
            // thrown away below.
            behind = behind || !AddBox(r->WorldBounds(), camera, lo, hi);
            any = true;
        }
    };
    auto addColliders = [&](const std::vector<engine::Collider*>& colliders) {
        for (const engine::Collider* c : colliders) {
            if (!c->IsActiveAndEnabled()) continue;
            behind = behind || !AddBox(c->WorldBounds(), camera, lo, hi);
            any = true;
        }
    };
    // The object's own shape first: what hangs below it (mud lumps falling off a hoof) is not it.
    addRenderers(object.GetComponents<engine::MeshRenderer>());
    // Each fallback runs only while nothing has been found, so shapes from different sources are
    // never merged into one rectangle.
    if (!any) addColliders(object.GetComponents<engine::Collider>());
    // A bone of a skinned body: the part of the skin it moves (a horse's barrel, not its legs).
    if (!any)
        for (const engine::SkinnedMeshRenderer* r :
             object.scene().FindObjectsOfType<engine::SkinnedMeshRenderer>()) {
            engine::Bounds box;
            if (!r->IsVisible() || !r->BoneWorldBounds(object.transform(), box)) continue;
            behind = behind || !AddBox(box, camera, lo, hi);
            any = true;
        }
    if (!any) addRenderers(object.GetComponentsInChildren<engine::MeshRenderer>());
    if (!any) addColliders(object.GetComponentsInChildren<engine::Collider>());
    if (!any || behind) return std::nullopt;
    lo.x = std::max(lo.x, 0.0f);
    lo.y = std::max(lo.y, 0.0f);
    hi.x = std::min(hi.x, width);
    hi.y = std::min(hi.y, height);
    // Clipping turns an off-screen box inside out: x from -50 to -10 becomes lo 0, hi -10. A box
    // that only touches the edge passes with zero width or height.
    if (hi.x < lo.x || hi.y < lo.y) return std::nullopt;
    return engine::Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

engine::Vector2 ZigzagPoint(const engine::Rect& bounds, double t) {
    // With an inset of 0.08, bounds 100 pixels wide starting at x = 0 are swept from 8 to 92.
    const double x0 = static_cast<double>(bounds.x + bounds.width * kSweepInset);
    const double w = static_cast<double>(bounds.width * (1.0f - 2.0f * kSweepInset));
    const double y0 = static_cast<double>(bounds.y + bounds.height * kSweepInset);
    const double h = static_cast<double>(bounds.height * (1.0f - 2.0f * kSweepInset));
    const double upAndDown = 2.0 * kSweepStrokeSeconds;
    // Up and down takes 1 s and a full round trip 8.25 s, so when x is back at the left edge the
    // vertical phase is 0.25 and y is at mid-height instead of the bottom.
    const double roundTrip = 2.0 * kSweepStrokeSeconds * kSweepStrokesPerCrossing;
    return {static_cast<float>(x0 + w * Triangle(t, roundTrip)),
            static_cast<float>(y0 + h * Triangle(t, upAndDown))};
}

void SweepSteering::Restart(const engine::Vector2& pointer) {
    pointer_ = pointer;
    // Without a previous pointer the next call to Next takes no sample, so a jump made here is not
    // mistaken for tool response. Old sample values may stay in the array because a count of 0
    // hides them.
    lastPointer_.reset();
    sampleCount_ = {};
    nextSample_ = {};
    gain_ = {1.0f, 1.0f};
}

engine::Vector2 SweepSteering::Next(const engine::Vector2& tool, const engine::Vector2& desired, float width,
                                    float height) {
    const float toolAt[2] = {tool.x, tool.y};
    const float wanted[2] = {desired.x, desired.y};
    const float lastTool[2] = {lastTool_.x, lastTool_.y};
    float pointer[2] = {pointer_.x, pointer_.y};
    float gain[2] = {1.0f, 1.0f};
    for (std::size_t a = 0; a < 2; ++a) {
        if (lastPointer_) {
            const float moved = pointer[a] - (a == 0 ? lastPointer_->x : lastPointer_->y);
            if (std::fabs(moved) > kMinSampleMove) {
                // The sample is tool travel per pointer travel since the last call: 30 pixels for
                // 10 gives 3. The lower limit also catches zero and negative ratios, which would
                // otherwise break the division below or reverse the steering.
                samples_[a][nextSample_[a]] =
                    std::clamp((toolAt[a] - lastTool[a]) / moved, kMinGain, kMaxGain);
                nextSample_[a] = (nextSample_[a] + 1) % kWindow;
                sampleCount_[a] = std::min(sampleCount_[a] + 1, kWindow);
            }
        }
        // The ring fills from index 0, so the first sampleCount_ entries are the valid ones both
        // before and after it wraps.
        if (sampleCount_[a] > 0)
            gain[a] = *std::max_element(samples_[a].begin(),
                                        samples_[a].begin() + static_cast<std::ptrdiff_t>(sampleCount_[a]));
        // With 60 pixels to go and a gain of 3, the pointer moves 0.8 * 60 / 3 = 16 pixels. Before
        // any sample the gain is 1.
        pointer[a] += kCorrection * (wanted[a] - toolAt[a]) / gain[a];
    }
    // Must be saved before pointer_ is overwritten. The next sample then measures the move after
    // clamping, not the one asked for.
    lastPointer_ = pointer_;
    lastTool_ = tool;
    gain_ = {gain[0], gain[1]};
    pointer_ = ClampToScreen({pointer[0], pointer[1]}, width, height);
    return pointer_;
}

SweepOutcome RunSweep(PointerDriver& driver, const std::string& target, double seconds, std::string& why,
                      double* zigzagTime, const std::function<bool()>& goOn) {
    engine::World& world = driver.World();
    Cleaner* stage = Singleton<Cleaner>::Default();
    IDraggable* tool = stage ? stage->CurrentTool() : nullptr;
    if (!tool || !tool->Transform()) {
        why = "sweep: the level has no stage tool to sweep with";
        return SweepOutcome::Failed;
    }
    if (!InPlay()) {
        const UIManager* ui = UIManager::Default();
        why = std::string("sweep: the state is ") + (ui ? UIManager::StateName(ui->CurState()) : "unknown") +
              ", not Play";
        return SweepOutcome::Failed;
    }
    engine::GameObject* object = world.scene().Find(target);
    if (!object) {
        why = "sweep: no active object named \"" + target + "\"";
        return SweepOutcome::Failed;
    }
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera) {
        why = "sweep: there is no main camera";
        return SweepOutcome::Failed;
    }
    const auto width = static_cast<float>(world.ScreenWidth()),
               height = static_cast<float>(world.ScreenHeight());
    std::optional<engine::Rect> bounds = ScreenBounds(*object, *camera, width, height);
    if (!bounds) {
        why = "sweep: \"" + target + "\" has no renderer or collider on the screen";
        return SweepOutcome::Failed;
    }

    const DraggableRef sweeping(tool);
    // Still the same tool, alive, the level still played, and the caller still willing.
    auto goesOn = [&] {
        Cleaner* now = Singleton<Cleaner>::Default();
        // The order matters: the reference is tested before Get() is used, and goOn is asked only
        // when everything else still holds.
        return sweeping && now && now->CurrentTool() == sweeping.Get() && InPlay() && (!goOn || goOn());
    };

    const engine::TimeState& time = world.time();
    // Taken before the press, so any game time the press uses counts towards `seconds`.
    const double start = time.elapsed;
    if (!driver.Press(ClampToScreen(ToolScreenPoint(*tool, *camera), width, height)))
        return SweepOutcome::Stopped;

    SweepSteering steering(driver.Pointer());
    std::optional<double> zigzagStart;
    // Zigzag time run before the current stretch of steering (earlier sweeps, or this one before
    // the tool was let go), and where the zigzag stands now.
    double zigzagBase = zigzagTime ? *zigzagTime : 0.0;
    double zigzagAt = zigzagBase;
    double lastFixed = time.fixedElapsed;
    while (time.elapsed - start < seconds - kTimeEpsilon && goesOn()) {
        camera = engine::Camera::Main();
        IDraggable* current = sweeping.Get();
        // Several frames may pass between physics steps. Steering on those would record pointer
        // moves the tool has had no chance to answer and so spoil the gain.
        const bool stepped = time.fixedElapsed != lastFixed;
        lastFixed = time.fixedElapsed;
        if (camera) {
            const engine::Vector2 toolAt = ToolScreenPoint(*current, *camera);
            if (!current->Dragged() || !current->CanDragged()) {
                // Not ours to steer yet: stay on the tool so that the drag grabs it where it is.
                zigzagStart.reset();
                // Time spent waiting does not advance the zigzag: if the drag is lost at 3 s and
                // regained a second later, it resumes from 3 s.
                zigzagBase = zigzagAt;
                const engine::Vector2 onTool = ClampToScreen(toolAt, width, height);
                steering.Restart(onTool);
                if (onTool != driver.Pointer()) driver.Move(onTool);
            } else if (stepped) {
                if (!zigzagStart) zigzagStart = time.elapsed;
                // The target may move, so its bounds are measured again. If it has vanished or
                // left the screen, the last good rectangle stays in use.
                if (engine::GameObject* o = world.scene().Find(target))
                    if (auto b = ScreenBounds(*o, *camera, width, height)) bounds = b;
                zigzagAt = zigzagBase + (time.elapsed - *zigzagStart);
                if (zigzagTime) *zigzagTime = zigzagAt;
                // Aims one frame ahead, because the tool can answer this move only in the frame
                // run below. The time handed back to the caller leaves this lead out.
                const double t = zigzagAt + static_cast<double>(time.deltaTime);
                driver.Move(steering.Next(toolAt, ZigzagPoint(*bounds, t), width, height));
            }
        }
        // Runs even when there is no camera or no move, so game time goes on and the loop can end.
        // A refused frame returns without releasing the pointer.
        if (!driver.Step()) return SweepOutcome::Stopped;
    }
    if (!driver.Release()) return SweepOutcome::Stopped;
    return SweepOutcome::Done;
}

}  // namespace app
