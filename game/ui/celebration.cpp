/*
 * Plays a celebration when its panel shows: a number counts up to the current level count while
 * confetti cards fall. Awake builds the cards once and hides them; each Burst resets the clock and
 * draws new paths for the same cards. Update computes everything from the age since the burst, so
 * no card carries motion from frame to frame. The counter and the confetti work without each
 * other.
 */
#include "game/ui/celebration.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "game/framework/level_manager.h"
#include "game/ui/panel.h"

namespace {
constexpr float kPopScale = 1.35f;
constexpr float kPopSeconds = 0.3f;
}  // namespace

void Celebration::Describe(engine::TypeInfo<Celebration>& t) {
    t.Field("_confetti", &Celebration::_confetti);
    t.Field("_count", &Celebration::_count);
    t.Field("_fanfare", &Celebration::_fanfare);
    t.Field("colors", &Celebration::colors);
}

void Celebration::Awake() {
    // Bound before the confetti check, so the count and fanfare work without a confetti parent.
    if (auto* panel = GetComponent<::Panel>())
        panel->OnPanelShow.Add(engine::Action<>::Bind(this, &Celebration::Burst));
    engine::RectTransform* parent = _confetti.Get();
    if (!parent) return;
    engine::Scene& scene = gameObject().scene();
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < kPieces; ++i) {
        engine::GameObject* card = scene.CreateGameObject("Card", &parent->transform());
        auto* rect = card->AddComponent<engine::RectTransform>();
        // Both anchors sit at the parent's lower left corner, so positions count from there, as
        // the start points in Burst do.
        rect->SetAnchorMin({0.0f, 0.0f});
        rect->SetAnchorMax({0.0f, 0.0f});
        rect->SetSizeDelta({14.0f + 10.0f * unit(random_), 22.0f + 12.0f * unit(random_)});
        auto* image = card->AddComponent<engine::Image>();
        // Keeps the falling cards from catching presses meant for the interface beneath them.
        image->SetRaycastTarget(false);
        // The colours repeat in order; the empty test also guards the modulo against zero.
        if (!colors.empty()) image->SetColor(colors[static_cast<std::size_t>(i) % colors.size()]);
        Piece p;
        p.rect.Reset(rect);
        pieces_.push_back(p);
    }
    parent->gameObject().SetActive(false);
}

void Celebration::Burst() {
    age_ = 0.0f;
    const LevelManager* levels = LevelManager::Default();
    target_ = levels ? levels->CurrentLevelCount() : 0;
    // No count equals -1, so the SetCount(0) that follows gets past its equality test and resets
    // the label.
    shown_ = -1;
    SetCount(0);
    if (_fanfare)
        if (auto* source = GetComponent<engine::AudioSource>()) source->PlayOneShot(_fanfare);
    engine::RectTransform* parent = _confetti.Get();
    if (!parent) return;
    parent->gameObject().SetActive(true);
    const engine::Rect area = parent->LocalRect();
    const engine::Vector2 size(area.width, area.height);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (Piece& p : pieces_) {
        // Starts 30 to 190 units above the top edge, so the cards enter from outside the area.
        p.start = {size.x * unit(random_), size.y + 30.0f + 160.0f * unit(random_)};
        p.fall = 380.0f + 260.0f * unit(random_);
        p.swayRate = 1.5f + 2.0f * unit(random_);
        p.swayWidth = 20.0f + 50.0f * unit(random_);
        p.phase = 6.2831853f * unit(random_);
        // Either direction, at 180 to 540 degrees per second.
        p.spin = (unit(random_) < 0.5f ? -1.0f : 1.0f) * (180.0f + 360.0f * unit(random_));
        p.delay = 0.5f * unit(random_);
    }
}

void Celebration::SetCount(int n) {
    if (n == shown_) return;
    shown_ = n;
    if (engine::Text* label = _count.Get()) label->SetText(std::to_string(n));
}

void Celebration::Update() {
    // A negative age means no burst is running.
    if (age_ < 0.0f) return;
    // Unscaled time keeps the celebration moving while the game's time scale is 0.
    age_ += engine::Time::UnscaledDeltaTime();

    const float counted = std::clamp(age_ / kCountSeconds, 0.0f, 1.0f);
    // Quadratic ease-out: fast at first, slow near the end. Halfway through, 1 - 0.5 x 0.5 = 0.75,
    // so a target of 20 already shows 15.
    const float eased = 1.0f - (1.0f - counted) * (1.0f - counted);
    SetCount(static_cast<int>(std::lround(eased * static_cast<float>(target_))));
    if (engine::Text* label = _count.Get()) {
        const float pop = (age_ - kCountSeconds) / kPopSeconds;
        // The pop begins once the count is done, peaks at 1.35 after 0.15 s and is back at 1 after
        // 0.3 s; outside that span the scale is exactly 1.
        const float s =
            pop > 0.0f && pop < 1.0f ? 1.0f + (kPopScale - 1.0f) * std::sin(pop * 3.14159265f) : 1.0f;
        label->transform().SetLocalScale({s, s, 1.0f});
    }

    engine::RectTransform* parent = _confetti.Get();
    if (!parent) return;
    // Comes after the label code, so hiding the cards does not cut the count or its pop short.
    if (age_ > kFallSeconds) {
        parent->gameObject().SetActive(false);
        return;
    }
    for (const Piece& p : pieces_) {
        engine::RectTransform* rect = p.rect.Get();
        if (!rect) continue;
        // Held at 0 until the card's delay has passed, so it waits at its start above the area.
        const float t = std::max(0.0f, age_ - p.delay);
        const float x = p.start.x + p.swayWidth * std::sin(p.phase + p.swayRate * t);
        rect->SetAnchoredPosition({x, p.start.y - p.fall * t});
        rect->transform().SetLocalEulerAngles({0.0f, 0.0f, std::fmod(p.spin * t, 360.0f)});
    }
}
