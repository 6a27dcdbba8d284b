// game/dirt/solar_panel.h — a stand-alone panel wiped clean with the pointer, flipped with space.
//
// A scene component outside the horse stages (content/scenes/solar.json). At creation it makes
// its own working copy of the base dirt mask and shows it through the material's "_DirtMask"
// (the base is never written), finds the animation player on its object and sums the dirt.
// Each frame, while the primary button is held, it casts a ray from the main camera through the
// pointer and, on a hit on the panel at least 7 mask pixels (Manhattan) from the previous stamp,
// multiplies the dirt under the brush centred on the hit's texture coordinate (wrapping across
// the mask's edges), lowers the dirt counter by exactly what was removed and applies the mask
// once. Then a press of the space key plays "SolarPanelFlip", or "SolarPanelFlipBack" when the
// panel is flipped, and toggles the flag. When the button is released after a stroke that
// painted, one line gives the dirt left: "SolarPanel: 63% of the dirt left".
//
// Faults mended:
//   - the space key is read every frame: a press while the pointer is held still over the panel
//     (a stamp too close to the last one) still flips it;
//   - a ray whose nearest hit is some other collider (no texture coordinate of this panel)
//     paints nothing, as if it had missed;
//   - no mask, or a mask without dirt: nothing to wipe, GetDirtAmount reads 0 (no division by
//     zero); no brush: a clearing 8 x 8 brush; no material: the mask is painted but not shown;
//     no animation player or no main camera: no flip, or no wiping. Each says so in one line.
// The render device's dirt shader reads its mask as "Mask", so the working mask is set under
// that name too. Main thread only.
#pragma once

#include <memory>

#include "engine/anim/animation.h"
#include "engine/assets/fields.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"
#include "game/dirt/work_frames.h"

class SolarPanel : public engine::Behaviour {
public:
    /// A mask pixel position.
    struct PixelPosition {
        int x = 0;
        int y = 0;
    };

    /// Smallest Manhattan distance, in mask pixels, between two stamps.
    static constexpr int kStampSpacing = 7;
    /// Side of the brush used when none is set.
    static constexpr int kFallbackBrushSize = 8;

    /// The base dirt mask (green = dirt per pixel); shared, never written. Set in the scene.
    std::shared_ptr<engine::Texture2D> dirtMaskTextureBase;
    /// The only brush: its green channel multiplies the dirt under each pixel. Set in the scene.
    std::shared_ptr<engine::Texture2D> dirtBrush;
    /// The panel's material; it shows the working mask as "_DirtMask". Set in the scene.
    std::shared_ptr<engine::Material> material;
    /// The working mask, made at creation (null before).
    std::shared_ptr<engine::Texture2D> dirtMaskTexture;
    /// Whether the panel is shown flipped; toggled by each press of the space key.
    bool isFlipped = false;
    /// The animation player on this object, found at creation.
    engine::Ref<engine::Animation> solarAnimation;
    /// Sum of the base mask's green channel.
    float dirtAmountTotal = 0.0f;
    /// Dirt left, in green-channel units; only falls.
    float dirtAmount = 0.0f;
    /// The mask pixel of the last stamp; (0, 0) at construction.
    PixelPosition lastPaintPixelPosition;

    /// Dirt left as a fraction: 1 untouched, 0 clean (0 with no dirt at all).
    float GetDirtAmount() const;

    /// Content fields "dirtMaskTextureBase", "dirtBrush", "material".
    static void Describe(engine::TypeInfo<SolarPanel>& t);

protected:
    void Awake() override;
    void Update() override;

private:
    /// Stamps the brush where the ray through screen point `pointer` hits the panel; false when
    /// nothing was painted.
    bool Wipe(const engine::Vector3& pointer);
    void Stamp(int px, int py);
    void Flip();

    bool paintedThisStroke_ = false;
    bool warnedNoCamera_ = false;
    WorkFrames wipeWork_;  // the finger's shares of per-frame wiping
};
