/*
 * Shows a ring where a press has landed that no tool could take, and hides it again after
 * kSeconds. Each Update judges the press by the answer PressFindsNoTool gave at the previous
 * Update, then stores a new answer for the next one. The ring's progress lives in age_, which a
 * press sets to zero, unscaled time advances and a negative value marks as hidden.
 */
#include "game/ui/touch_answer.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "game/framework/level_manager.h"
#include "game/framework/ui_manager.h"
#include "game/stages/horseshoe_cleaner.h"

void TouchAnswer::Describe(engine::TypeInfo<TouchAnswer>& t) {
    t.Field("_ripple", &TouchAnswer::_ripple);
}

// Outside a level in play the answer is false, so presses in menus or before a stage exists never
// raise the ring.
bool TouchAnswer::PressFindsNoTool() {
    const UIManager* ui = UIManager::Default();
    const LevelManager* levels = LevelManager::Default();
    if (!ui || ui->CurState() != UIManager::State::Play || !levels || !levels->Played()) return false;
    Cleaner* stage = Singleton<Cleaner>::Default();
    if (!stage) return false;
    if (auto* shoeing = dynamic_cast<HorseshoeCleaner*>(stage)) {
        const Horseshoe* shoe = shoeing->GetHorseshoe();
        // Once the shoe is fixed the hammer is asked in place of the current tool, because it can
        // also be busy with a blow.
        if (shoe && shoe->Fixed()) {
            const Hammer* hammer = shoeing->GetHammer();
            return !hammer || !hammer->CanDragged() || hammer->DrivingIn();
        }
    }
    const IDraggable* tool = stage->CurrentTool();
    return !tool || !tool->CanDragged();
}

void TouchAnswer::Update() {
    engine::RectTransform* ripple = _ripple.Get();
    if (!ripple) return;
    // The state the press met is the one of the end of the last frame: the level may have taken
    // this frame's press (a blow started) before this update runs.
    const bool pressFoundNoTool = engine::Input::GetMouseButtonDown(0) && noToolLastFrame_;
    noToolLastFrame_ = PressFindsNoTool();
    if (pressFoundNoTool) {
        const engine::Canvas* canvas = gameObject().GetComponentInParent<engine::Canvas>();
        const float scale = canvas && canvas->ScaleFactor() > 0.0f ? canvas->ScaleFactor() : 1.0f;
        const engine::Vector3 p = engine::Input::MousePosition();
        // Screen pixels become canvas units: with a scale factor of 2, a press at (540, 960)
        // places the ring at (270, 480).
        ripple->SetAnchoredPosition(engine::Vector2(p.x, p.y) / scale);
        age_ = 0.0f;
    } else if (age_ >= 0.0f) {
        age_ += engine::Time::UnscaledDeltaTime();
    }
    const bool shown = age_ >= 0.0f && age_ < kSeconds;
    if (ripple->gameObject().ActiveSelf() != shown) ripple->gameObject().SetActive(shown);
    if (!shown) {
        age_ = -1.0f;
        return;
    }
    // Halfway through, at 0.175 s, u is 0.5, which gives size 0.9 and alpha 0.4.
    const float u = age_ / kSeconds;
    const float size = 0.5f + 0.8f * u;
    ripple->transform().SetLocalScale({size, size, 1.0f});
    if (auto* image = ripple->gameObject().GetComponent<engine::Image>()) {
        engine::Color c = image->Color();
        c.a = 0.8f * (1.0f - u);
        image->SetColor(c);
    }
}

void TouchAnswer::OnDisable() {
    age_ = -1.0f;
    if (engine::RectTransform* ripple = _ripple.Get()) ripple->gameObject().SetActive(false);
}
