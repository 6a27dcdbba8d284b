/*
 * Teaches each tool's gesture by moving a hand and a pulsing ring over the level. Each frame
 * Update has Read turn the stage into a Situation, Useful compare it with the frame before, and
 * the result choose between Show and Hide; Animate then draws. Hide leaves the fade to Animate, so
 * Animate runs even when no gesture is needed. What the player has learned lives in Prefs, what
 * was shown in shownThisLevel_ until the stage changes. A Situation holds raw pointers and lasts
 * for one Update.
 */
#include "game/ui/gesture_hint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_device.h"
#include "engine/render/render_registry.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/services/key_value_store.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "game/framework/level_manager.h"
#include "game/framework/ui_manager.h"
#include "game/stages/hoof_cleaner.h"
#include "game/stages/horse_cleaner.h"
#include "game/stages/horseshoe_cleaner.h"
#include "game/ui/panel_play.h"

namespace {

using engine::Vector2;

// One loop of a stroke hint: press on the tool, move onto the work, stroke, lift and fade.
constexpr float kPress = 0.4f;
constexpr float kApproach = 0.4f;
constexpr float kStroke = 2.0f;
constexpr float kLift = 0.4f;
constexpr float kStrokeLoop = kPress + kApproach + kStroke + kLift;
// The carry: press on the shoe, carry it, hold it on the outline, lift.
constexpr float kCarry = 1.2f;
constexpr float kHold = 0.3f;
constexpr float kCarryLoop = kPress + kCarry + kHold + kLift + 0.3f;
// The tap: three blows at the hammer's pace, then a rest.
constexpr float kBlow = Hammer::kWindUpSeconds + Hammer::kBlowSeconds + Hammer::kReturnSeconds;
constexpr int kTaps = 3;
constexpr float kTapLoop = kBlow * kTaps + 0.6f;
constexpr float kTapDown = 0.12f;
constexpr float kRingSeconds = 0.45f;
// A press shrinks the hand to this scale; how much of the bounds' edges the strokes leave out.
constexpr float kPressedScale = 0.84f;
constexpr float kInset = 0.18f;
// Seconds a tool must be dragged for the drag to count as a stroke when nothing came off yet.
constexpr float kStrokeSeconds = 0.6f;
// The bar must grow by this much (of its width) in a frame for a stroke to count as useful.
constexpr float kUsefulFill = 0.0005f;

// Smoothstep, flat at both ends, so the hand eases in and out: 0.25 gives 0.156, 0.5 gives 0.5.
// The clamp matters, as the carry passes a negative time while the hand holds still.
float Smooth(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
    return a + (b - a) * t;
}

bool InPlay() {
    const UIManager* ui = UIManager::Default();
    const LevelManager* levels = LevelManager::Default();
    return ui && ui->CurState() == UIManager::State::Play && levels && levels->Played();
}

// The first active object named `name` under `root`, depth first.
engine::GameObject* FindNamed(engine::Transform& root, std::string_view name) {
    for (int i = 0; i < root.ChildCount(); ++i) {
        engine::Transform* child = root.GetChild(i);
        if (!child || !child->gameObject().ActiveInHierarchy()) continue;
        if (child->gameObject().Name() == name) return &child->gameObject();
        if (engine::GameObject* found = FindNamed(*child, name)) return found;
    }
    return nullptr;
}

// The screen rectangle round `object`'s own visible renderers (its children's when it has none).
bool ScreenBounds(const engine::GameObject& object, const engine::Camera& camera, Vector2& lo, Vector2& hi) {
    // Inverted infinities let the first corner set both limits. Use lo and hi only when the result
    // is true; a failed search can leave them partly filled.
    lo = Vector2(INFINITY, INFINITY);
    hi = Vector2(-INFINITY, -INFINITY);
    // Visits the renderers without collecting them: this runs every frame.
    bool behind = false;
    // Grows lo and hi by the projected corners of the visible meshes on this one object and
    // returns whether it had any. A corner not in front of the camera has no usable projection; it
    // sets `behind`, which is checked separately.
    const auto addOwn = [&](const engine::GameObject& o) {
        bool any = false;
        for (const auto& c : o.Components()) {
            const auto* r = c->IsAlive() ? dynamic_cast<const engine::MeshRenderer*>(c.get()) : nullptr;
            if (!r || !r->IsVisible() || behind) continue;
            const engine::Bounds box = r->WorldBounds();
            const engine::Vector3 mn = box.Min(), mx = box.Max();
            for (int i = 0; i < 8 && !behind; ++i) {
                // The bits of i choose the corner: i = 5 (binary 101) takes max x, min y, max z.
                const engine::Vector3 s = camera.WorldToScreenPoint(
                    {(i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z});
                behind = !(s.z > 0.0f);
                if (behind) break;
                lo = glm::min(lo, Vector2(s.x, s.y));
                hi = glm::max(hi, Vector2(s.x, s.y));
            }
            any = true;
        }
        return any;
    };
    if (addOwn(object) && !behind) return true;
    behind = false;
    // A bone of a skinned body: the part of the skin it moves (a horse's barrel, not its legs).
    bool any = false;
    for (const engine::MeshRenderer* m :
         object.scene().world().Service<engine::RenderRegistry>().Renderers()) {
        const engine::SkinnedMeshRenderer* r = m->AsSkinned();
        engine::Bounds box;
        if (!r || !r->IsVisible() || !r->BoneWorldBounds(object.transform(), box)) continue;
        const engine::Vector3 mn = box.Min(), mx = box.Max();
        for (int i = 0; i < 8; ++i) {
            const engine::Vector3 s = camera.WorldToScreenPoint(
                {(i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z});
            if (!(s.z > 0.0f)) return false;
            lo = glm::min(lo, Vector2(s.x, s.y));
            hi = glm::max(hi, Vector2(s.x, s.y));
        }
        any = true;
    }
    if (any) return true;
    // This object and its active descendants, depth first.
    const auto addTree = [&](const engine::GameObject& root, const auto& self) -> bool {
        if (!root.ActiveInHierarchy()) return false;
        bool found = addOwn(root);
        // The recursive call stands before `|| found`, so a hit in one child does not
        // short-circuit its siblings out of the bounds.
        for (const engine::Transform* child : root.transform().Children())
            found = self(child->gameObject(), self) || found;
        return found;
    };
    return addTree(object, addTree) && !behind;
}

Vector2 ScreenPoint(const engine::Transform& t, const engine::Camera& camera) {
    const engine::Vector3 s = camera.WorldToScreenPoint(t.Position());
    return {s.x, s.y};
}

}  // namespace

std::string GestureHint::PrefsKey(Gesture gesture) {
    switch (gesture) {
        case Gesture::Spatula:
            return "HintDoneSpatula";
        case Gesture::Grinder:
            return "HintDoneGrinder";
        case Gesture::Shoe:
            return "HintDoneShoe";
        case Gesture::Hammer:
            return "HintDoneHammer";
        case Gesture::Sponge:
            return "HintDoneSponge";
        case Gesture::Tube:
            return "HintDoneTube";
        case Gesture::None:
            break;
    }
    return {};
}

void GestureHint::Describe(engine::TypeInfo<GestureHint>& t) {
    t.Field("_hint", &GestureHint::_hint);
    t.Field("_hand", &GestureHint::_hand);
    t.Field("_ring", &GestureHint::_ring);
}

void GestureHint::Awake() {
    engine::RenderSystem& render = gameObject().scene().world().Service<engine::RenderSystem>();
    for (engine::RectTransform* part : {_hand.Get(), _ring.Get()})
        if (part)
            if (const engine::Image* image = part->gameObject().GetComponent<engine::Image>())
                render.Prepare(image->Sprite());
}

// Derives the gesture from the stage's concrete type and its current tool. Without a tool the
// gesture stays None, which Update treats as nothing to teach. The target may be null when no
// active object has the name.
GestureHint::Situation GestureHint::Read() const {
    Situation s;
    Cleaner* stage = Singleton<Cleaner>::Default();
    if (!stage) return s;
    IDraggable* tool = stage->CurrentTool();
    engine::Transform& root = stage->gameObject().transform();
    if (auto* hoof = dynamic_cast<HoofCleaner*>(stage)) {
        if (!tool) return s;
        s.gesture =
            tool == static_cast<IDraggable*>(hoof->GetGrinder()) ? Gesture::Grinder : Gesture::Spatula;
        s.target = FindNamed(root, "Hoof");
    } else if (auto* horse = dynamic_cast<HorseCleaner*>(stage)) {
        if (!tool) return s;
        s.gesture = tool == static_cast<IDraggable*>(horse->GetTube()) ? Gesture::Tube : Gesture::Sponge;
        s.target = FindNamed(root, "Horse");
    } else if (auto* shoeing = dynamic_cast<HorseshoeCleaner*>(stage)) {
        const Horseshoe* shoe = shoeing->GetHorseshoe();
        Hammer* hammer = shoeing->GetHammer();
        // Once the shoe is fixed the hammer comes from the stage, not from CurrentTool, so `tool`
        // and `target` stay null. Useful and Animate have hammer cases that do without them.
        if (shoe && shoe->Fixed()) {
            if (!hammer) return s;
            s.gesture = Gesture::Hammer;
            s.usable = hammer->CanDragged();
            s.point = hammer->Transform();
            return s;
        }
        if (!tool) return s;
        s.gesture = Gesture::Shoe;
        s.target = FindNamed(root, "HorseshoeGhost");
    } else {
        return s;
    }
    s.tool = tool;
    s.point = tool->Transform();
    s.usable = tool->CanDragged();
    return s;
}

// Call this at most once a frame: it compares the bar, the drag and the blow with what it stored
// on its last call, then overwrites that. A second call in the same frame would miss the change.
bool GestureHint::Useful(const Situation& s) {
    float fill = 0.0f;
    if (PanelPlay* play = PanelPlay::Default(); play && play->ProgressBar())
        if (engine::Image* bar = play->ProgressBar()->_bar.Get()) fill = bar->FillAmount();
    const bool grew = fill > lastFill_ + kUsefulFill;
    lastFill_ = fill;
    switch (s.gesture) {
        case Gesture::Shoe: {
            const bool dragged = s.tool && s.tool->Dragged();
            const bool picked = dragged && !wasDragged_;
            wasDragged_ = dragged;
            return picked;
        }
        case Gesture::Hammer: {
            const auto* stage = dynamic_cast<HorseshoeCleaner*>(Singleton<Cleaner>::Default());
            const Hammer* hammer = stage ? stage->GetHammer() : nullptr;
            const bool driving = hammer && hammer->DrivingIn();
            const bool struck = driving && !wasDrivingIn_;
            wasDrivingIn_ = driving;
            return struck;
        }
        case Gesture::None:
            return false;
        default: {
            // A stroke that cleans, or one held long enough to be a stroke (a lump of mud comes
            // off only now and then under the spatula, so the bar grows in steps).
            const bool dragged = s.tool && s.tool->Dragged();
            // Time adds up only within one unbroken drag; letting go returns it to 0. From 0.6
            // seconds on, each further frame of that drag counts as useful and so keeps idle_ at
            // 0.
            dragSeconds_ = dragged ? dragSeconds_ + engine::Time::DeltaTime() : 0.0f;
            return dragged && (grew || dragSeconds_ >= kStrokeSeconds);
        }
    }
}

void GestureHint::Update() {
    const float dt = engine::Time::DeltaTime();
    Cleaner* stage = Singleton<Cleaner>::Default();
    // A new stage clears the per-level memory. Setting current_ to None makes the check below see
    // a change even if the new level needs the same gesture, so the idle and drag state starts
    // afresh too.
    if (stage_.Get() != stage) {
        stage_.Reset(stage);
        shownThisLevel_.clear();
        current_ = Gesture::None;
    }
    const Situation s = InPlay() ? Read() : Situation{};
    if (s.gesture != current_) {
        current_ = s.gesture;
        idle_ = 0.0f;
        wasDragged_ = false;
        wasDrivingIn_ = false;
        dragSeconds_ = 0.0f;
        if (showing_ != Gesture::None && showing_ != current_) Hide();
    }

    if (s.gesture != Gesture::None && s.usable) {
        const std::string key = PrefsKey(s.gesture);
        if (Useful(s)) {
            idle_ = 0.0f;
            // Stored before `fresh` reads the key below, so a player who makes the stroke before
            // the hint appeared is not shown it afterwards. Reading first avoids a write on each
            // useful frame.
            if (engine::Prefs::GetInt(key) == 0) engine::Prefs::SetInt(key, 1);
            if (showing_ != Gesture::None) Hide();
        } else if (engine::Input::GetMouseButton(0)) {
            idle_ = 0.0f;  // a finger on the screen is busy, if not yet usefully
        } else {
            idle_ += dt;
        }
        const bool shown =
            std::find(shownThisLevel_.begin(), shownThisLevel_.end(), s.gesture) != shownThisLevel_.end();
        // A fresh hint ignores idle_ and appears as soon as the tool is usable; a reminder needs 5
        // idle seconds. If the key is already 1 and the gesture was not shown in this level,
        // neither holds and the hint stays away.
        const bool fresh = !shown && engine::Prefs::GetInt(key) == 0;
        const bool reminder = shown && idle_ >= kIdleSeconds;
        if (showing_ == Gesture::None && (fresh || reminder)) Show(s.gesture);
    } else if (showing_ != Gesture::None) {
        Hide();  // the tool left or the level ended: the hint waits for the next usable tool
    }
    Animate(s, dt);
}

// Animate cannot finish a fade once updates stop, so the hint is cut to hidden at once.
void GestureHint::OnDisable() {
    showing_ = Gesture::None;
    alpha_ = 0.0f;
    if (engine::GameObject* hint = _hint.Get()) hint->SetActive(false);
}

// Restarts the loop at its press and records the gesture once, after which only idle time brings
// it back in this level. alpha_ is left alone, so a hint shown again in mid-fade brightens from
// where it was.
void GestureHint::Show(Gesture gesture) {
    showing_ = gesture;
    clock_ = 0.0f;
    idle_ = 0.0f;
    if (std::find(shownThisLevel_.begin(), shownThisLevel_.end(), gesture) == shownThisLevel_.end())
        shownThisLevel_.push_back(gesture);
    if (engine::GameObject* hint = _hint.Get()) hint->SetActive(true);
}

// Only marks the hint as leaving; Animate lowers alpha_ and deactivates the element when it
// reaches 0.
void GestureHint::Hide() {
    showing_ = Gesture::None;
}

// Divides pixels by the canvas scale: at a scale of 2, pixel 300 becomes unit 150. Without a
// canvas, or with a scale of 0 or less, pixels pass through unchanged.
Vector2 GestureHint::ToCanvas(const Vector2& screen) const {
    const engine::Canvas* canvas = gameObject().GetComponentInParent<engine::Canvas>();
    const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    return screen / (scale > 0.0f ? scale : 1.0f);
}

void GestureHint::Animate(const Situation& s, float dt) {
    engine::GameObject* hint = _hint.Get();
    if (!hint) return;
    const float target = showing_ != Gesture::None ? 1.0f : 0.0f;
    const float step = dt / kFadeSeconds;
    // Linear, and stopped exactly at the target by min and max: with frames of 0.05 seconds the
    // step is 0.2, so a full fade takes five frames.
    alpha_ = target > alpha_ ? std::min(target, alpha_ + step) : std::max(target, alpha_ - step);
    if (alpha_ <= 0.0f && showing_ == Gesture::None) {
        if (hint->ActiveSelf()) hint->SetActive(false);
        return;
    }
    auto* group = hint->GetComponent<engine::CanvasGroup>();
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera || !s.point) {  // the tool has gone: fade out where the hand was
        // The group may already be dimmer than alpha_ because of the loop's own fade; taking the
        // smaller value keeps the hand from brightening on its way out.
        if (group) group->SetAlpha(std::min(group->Alpha(), alpha_));
        return;
    }
    clock_ += dt;

    const Vector2 from = ScreenPoint(*s.point, *camera);
    Vector2 at = from;
    float scale = 1.0f;
    float loopAlpha = 1.0f;
    float ring = -1.0f;  // seconds into the ring's pulse; negative: no ring
    Vector2 lo, hi;
    const bool bounds = s.target && ScreenBounds(*s.target, *camera, lo, hi);

    if (s.gesture == Gesture::Hammer) {
        const float t = std::fmod(clock_, kTapLoop);
        // Indexes 0 to 2 are the blows, with inTap the time inside one. In the rest after them the
        // index is 3 or more, which gives neither a press nor a ring.
        const int tap = static_cast<int>(t / kBlow);
        const float inTap = t - static_cast<float>(tap) * kBlow;
        // Beside the hammer as it shows on screen (its pivot may be out of view), kept well
        // inside the screen: a tap lands anywhere, so the hand only has to be seen.
        Vector2 hlo, hhi;
        if (ScreenBounds(s.point->gameObject(), *camera, hlo, hhi))
            at = Vector2((hlo.x + hhi.x) * 0.5f, hlo.y);
        const Vector2 screen(static_cast<float>(engine::Screen::Width()),
                             static_cast<float>(engine::Screen::Height()));
        // On a 1000 by 2000 screen a point at (500, 60) moves to (380, 260), and the clamp to
        // 150..850 by 300..1700 then lifts it to (380, 300).
        at = glm::clamp(at + Vector2(-0.12f, 0.1f) * screen, screen * 0.15f, screen * 0.85f);
        if (tap < kTaps) {
            scale = inTap < kTapDown ? kPressedScale : 1.0f;
            if (inTap < kRingSeconds) ring = inTap;
        }
    } else if (s.gesture == Gesture::Shoe) {
        const float t = std::fmod(clock_, kCarryLoop);
        const Vector2 to = s.target ? ScreenPoint(s.target->transform(), *camera) : from;
        if (t < kPress) {
            scale = 1.0f - (1.0f - kPressedScale) * Smooth(t / kPress);
        } else if (t < kPress + kCarry) {
            scale = kPressedScale;
            at = Lerp(from, to, Smooth((t - kPress) / kCarry));
        } else {
            at = to;
            // Negative during the hold, which Smooth turns into 0: the hand stays pressed and
            // opaque. At t = 2.1 it is 0.5, so the scale is 0.92 and the alpha 0.5; from 2.3 to
            // the loop's end at 2.6 the hand is invisible.
            const float lift = (t - kPress - kCarry - kHold) / kLift;
            scale = kPressedScale + (1.0f - kPressedScale) * Smooth(lift);
            loopAlpha = 1.0f - Smooth(lift);
        }
    } else if (bounds) {
        const float t = std::fmod(clock_, kStrokeLoop);
        const Vector2 size = hi - lo;
        // With an inset of 0.18, a side from 100 to 300 pixels is stroked from 136 to 264.
        const Vector2 a = lo + size * kInset, b = hi - size * kInset;
        auto stroke = [&](float u) -> Vector2 {
            const float pi = std::numbers::pi_v<float>;
            const Vector2 mid = (a + b) * 0.5f;
            switch (s.gesture) {
                case Gesture::Sponge: {  // circles moving along the flank
                    // Three turns while the centre moves right. The diameter is 0.7 of the shorter
                    // side, and the centre runs from a.x + r to b.x - r, so the circles stay
                    // inside the inset box.
                    const float r = 0.35f * std::min(b.x - a.x, b.y - a.y);
                    const Vector2 c(a.x + r + (b.x - a.x - 2 * r) * u, mid.y);
                    return c + Vector2(-std::cos(u * 6 * pi), std::sin(u * 6 * pi)) * r;
                }
                case Gesture::Tube: {  // slow sweeps across the foam
                    // The cosine passes 1.5 periods: x is at the left edge for u = 0, the right at
                    // 1/3, the left at 2/3 and the right at 1. Meanwhile y drifts by up to 20% of
                    // the height either side of the middle.
                    const float x = 0.5f - 0.5f * std::cos(u * 3 * pi);
                    return {a.x + (b.x - a.x) * x, mid.y + (b.y - a.y) * 0.2f * std::sin(u * 2 * pi)};
                }
                default: {  // a zigzag of upward and downward strokes across the hoof
                    // A triangle wave giving five straight strokes: 1 at u = 0, 0 at 0.2, 1 at
                    // 0.4, and 0 at u = 1. The hand therefore starts at a.y and ends at b.y while
                    // x moves steadily across.
                    const float wave = std::fabs(std::fmod(u * 5.0f, 2.0f) - 1.0f);
                    return {a.x + (b.x - a.x) * u, b.y - (b.y - a.y) * wave};
                }
            }
        };
        if (t < kPress) {
            scale = 1.0f - (1.0f - kPressedScale) * Smooth(t / kPress);
        } else if (t < kPress + kApproach) {
            scale = kPressedScale;
            // The approach ends at stroke(0) and the lift stays at stroke(1), so the hand does not
            // jump between phases. A new stroke shape needs only to be defined for u from 0 to 1.
            at = Lerp(from, stroke(0.0f), Smooth((t - kPress) / kApproach));
        } else if (t < kPress + kApproach + kStroke) {
            scale = kPressedScale;
            at = stroke((t - kPress - kApproach) / kStroke);
        } else {
            const float lift = (t - kPress - kApproach - kStroke) / kLift;
            at = stroke(1.0f);
            scale = kPressedScale + (1.0f - kPressedScale) * Smooth(lift);
            loopAlpha = 1.0f - Smooth(lift);
        }
    }

    if (group) group->SetAlpha(alpha_ * loopAlpha);
    if (engine::RectTransform* hand = _hand.Get()) {
        hand->SetAnchoredPosition(ToCanvas(at));
        hand->transform().SetLocalScale({scale, scale, 1.0f});
    }
    if (engine::RectTransform* r = _ring.Get()) {
        r->gameObject().SetActive(ring >= 0.0f);
        if (ring >= 0.0f) {
            // Over 0.45 seconds the ring grows from 0.4 to 1.3 while its alpha falls from 0.9 to
            // 0; halfway they are 0.85 and 0.45.
            const float u = ring / kRingSeconds;
            const float size = 0.4f + 0.9f * u;
            r->SetAnchoredPosition(ToCanvas(at));
            r->transform().SetLocalScale({size, size, 1.0f});
            if (auto* image = r->gameObject().GetComponent<engine::Image>()) {
                engine::Color c = image->Color();
                c.a = 0.9f * (1.0f - u);
                image->SetColor(c);
            }
        }
    }
}
