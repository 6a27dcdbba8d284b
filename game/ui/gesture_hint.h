// game/ui/gesture_hint.h — the moving hand that shows a new player what to do with each tool.
//
// GestureHint sits on the play screen's object and drives its hint element (`_hint`, named
// PanelPlay/Hint): a hand (`_hand`) and a ring (`_ring`, the tap's pulse) drawn over the level.
// The element is active exactly while a hint shows.
//
// Each played frame it reads the stage (Singleton<Cleaner>) for the gesture the current tool
// needs — scrape the hoof in a zigzag (spatula, grinder), carry the shoe onto its outline, tap
// to hammer, scrub the flank in circles (sponge), sweep the jet over the foam (tube) — and
// whether that tool is usable yet. While a tool is still on its way the hint waits for it. Once
// usable, a gesture the player has never done shows at once; the player's first useful stroke
// (the bar grows under a dragged tool or the tool is dragged for a good half second, the shoe is
// picked up, a blow starts) fades it and stores
// "HintDone<Tool>" = 1 in the key-value store, so no later level or run shows it again. In the
// level where it was shown, it comes back after kIdleSeconds without a useful stroke or a finger
// on the screen, until the next stroke. The tap hint taps at the hammer's own pace: one tap per
// blow (wind-up, blow and return), since a press during a blow does not strike.
//
// Positions follow the level on screen every frame: the tool's own point, the target's screen
// bounds (the hoof "Hoof", the horse's body "Horse") and the shoe's outline "HorseshoeGhost".
#pragma once

#include <string>
#include <vector>

#include "engine/assets/fields.h"
#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

class IDraggable;
class Cleaner;

class GestureHint : public engine::Behaviour {
public:
    enum class Gesture { None, Spatula, Grinder, Shoe, Hammer, Sponge, Tube };

    /// Seconds without a useful stroke or a finger down after which a shown hint comes back.
    static constexpr float kIdleSeconds = 5.0f;
    /// Seconds of the hint's fade in and out.
    static constexpr float kFadeSeconds = 0.25f;

    /// The key that stores that `gesture` has been done ("HintDoneSpatula"...); empty for None.
    static std::string PrefsKey(Gesture gesture);

    /// The gesture shown now (None when hidden or fading out).
    Gesture Showing() const { return showing_; }

    /// Content fields "_hint" (the element's object), "_hand", "_ring" (rect transforms).
    static void Describe(engine::TypeInfo<GestureHint>& t);

protected:
    /// Has the hand's and the ring's pictures sent to the GPU now, not when the hint first shows.
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    struct Situation {
        Gesture gesture = Gesture::None;
        bool usable = false;
        IDraggable* tool = nullptr;
        engine::Transform* point = nullptr;    // where the gesture starts (the tool, the hammer)
        engine::GameObject* target = nullptr;  // what it works on (bounds) or carries to (outline)
    };
    Situation Read() const;
    /// The player's stroke since the last frame was useful for `s`.
    bool Useful(const Situation& s);
    void Show(Gesture gesture);
    void Hide();
    void Animate(const Situation& s, float dt);
    /// Screen pixels to the hint element's canvas units.
    engine::Vector2 ToCanvas(const engine::Vector2& screen) const;

    engine::Ref<engine::GameObject> _hint;
    engine::Ref<engine::RectTransform> _hand;
    engine::Ref<engine::RectTransform> _ring;

    engine::Ref<Cleaner> stage_;  // the level the per-level memory below belongs to
    std::vector<Gesture> shownThisLevel_;
    Gesture current_ = Gesture::None;  // the gesture the stage needs now
    Gesture showing_ = Gesture::None;
    float idle_ = 0.0f;
    float clock_ = 0.0f;        // seconds into the shown hint's loop
    float alpha_ = 0.0f;        // the element's fade
    float lastFill_ = 0.0f;     // the progress bar's fill in the previous frame
    float dragSeconds_ = 0.0f;  // how long the current tool has been dragged
    bool wasDrivingIn_ = false;
    bool wasDragged_ = false;
};
