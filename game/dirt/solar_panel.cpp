/*
 * Turns pointer drags into dirt removal on a panel's mask texture, and space presses into flip
 * animations. Awake builds the working mask, makes sure a brush exists and sums the dirt, and the
 * later steps rely on that setup. Update then splits held time into shares; for each share Wipe
 * maps a screen point to a mask pixel and Stamp darkens the mask there. Stamp lowers dirtAmount in
 * step with the pixels, so GetDirtAmount only has to divide by the total from Awake.
 */
#include "game/dirt/solar_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"

namespace {

const char* const kFlipClip = "SolarPanelFlip";
const char* const kFlipBackClip = "SolarPanelFlipBack";

}  // namespace

void SolarPanel::Describe(engine::TypeInfo<SolarPanel>& t) {
    t.Field("dirtMaskTextureBase", &SolarPanel::dirtMaskTextureBase);
    t.Field("dirtBrush", &SolarPanel::dirtBrush);
    t.Field("material", &SolarPanel::material);
}

void SolarPanel::Awake() {
    const std::string who = "SolarPanel " + gameObject().Name() + ": ";
    if (dirtMaskTextureBase) {
        dirtMaskTexture = std::make_shared<engine::Texture2D>(
            dirtMaskTextureBase->Width(), dirtMaskTextureBase->Height(), dirtMaskTextureBase->RawData());
        dirtMaskTexture->name = dirtMaskTextureBase->name;
        dirtMaskTexture->Apply();
    } else {
        engine::Log::Info(who + "no dirt mask set; there is nothing to wipe");
    }
    if (material) {
        material->SetTexture("_DirtMask", dirtMaskTexture);
        // The render device's dirt shader reads its mask under this name.
        material->SetTexture("Mask", dirtMaskTexture);
    } else {
        engine::Log::Info(who + "no material set; the dirt is wiped but not shown");
    }
    // Stamp dereferences dirtBrush without a check, so it must be non-null from here on. The
    // fallback's green is 0, which clears each covered pixel in one stamp.
    if (!dirtBrush) {
        engine::Log::Info(who + "no brush set; wiping with a clearing " + std::to_string(kFallbackBrushSize) +
                          "x" + std::to_string(kFallbackBrushSize) + " brush");
        dirtBrush = std::make_shared<engine::Texture2D>(kFallbackBrushSize, kFallbackBrushSize,
                                                        engine::Color(0, 0, 0, 1));
    }

    solarAnimation.Reset(GetComponent<engine::Animation>());
    if (!solarAnimation) engine::Log::Info(who + "no animation player on the object; the panel cannot flip");

    // Each pixel adds its green value, so greens of 1, 1, 0.5 and 0 total 2.5.
    dirtAmountTotal = 0.0f;
    if (dirtMaskTextureBase) {
        const int width = dirtMaskTextureBase->Width();
        const int height = dirtMaskTextureBase->Height();
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y) dirtAmountTotal += dirtMaskTextureBase->GetPixel(x, y).g;
        if (!(dirtAmountTotal > 0.0f))
            engine::Log::Info(who + "the dirt mask has no dirt; the panel counts as clean");
    }
    dirtAmount = dirtAmountTotal;
}

void SolarPanel::Update() {
    if (engine::Input::GetMouseButton(0)) {
        // A frame's worth of wiping per 1/60 s, at points along the finger's path since the
        // last frame (game/dirt/work_frames.h).
        const engine::Vector3 pointer = engine::Input::MousePosition();
        // A 1/30 s frame gives two shares, halfway along the path and at the pointer; at 120 fps
        // shares come out as 0, 1, 0, 1.
        const int shares = wipeWork_.Begin(pointer, engine::Time::DeltaTime());
        for (int i = 1; i <= shares; ++i)
            if (Wipe(pointer + wipeWork_.Offset(i))) paintedThisStroke_ = true;
    } else {
        // Forgetting the last point keeps the next press from wiping a line from where this one
        // was released.
        wipeWork_.Stop();
    }
    // Clearing the flag limits the report to one line per stroke; a stroke that stamped nothing
    // logs nothing.
    if (!engine::Input::GetMouseButton(0) && paintedThisStroke_) {
        paintedThisStroke_ = false;
        char line[96];
        std::snprintf(line, sizeof line, "SolarPanel: %.1f%% of the dirt left",
                      static_cast<double>(GetDirtAmount() * 100.0f));
        engine::Log::Info(line);
    }
    // Read whatever the wiping did this frame: a stamp skipped for spacing must not eat a press.
    if (engine::Input::GetKeyDown(engine::Key::Space)) Flip();
}

bool SolarPanel::Wipe(const engine::Vector3& pointer) {
    if (!dirtMaskTexture) return false;
    const engine::Camera* camera = engine::Camera::Main();
    if (!camera) {
        // Wipe can run several times a frame, so the flag holds this to one message per component.
        if (!warnedNoCamera_) {
            warnedNoCamera_ = true;
            engine::Log::Info("SolarPanel " + gameObject().Name() +
                              ": there is no main camera to wipe through");
        }
        return false;
    }
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(camera->ScreenPointToRay(pointer), hit)) return false;
    // Only this panel's own surface carries texture coordinates of its mask.
    if (!hit.transform || !hit.transform->IsChildOf(transform())) return false;

    const engine::Vector2 uv = hit.textureCoord;
    // Texture coordinates scale to pixels, so 0.5 on a 256-wide mask gives 128. A coordinate of
    // exactly 1 gives the width itself, which wraps to column 0.
    const int px = static_cast<int>(uv.x * static_cast<float>(dirtMaskTexture->Width()));
    const int py = static_cast<int>(uv.y * static_cast<float>(dirtMaskTexture->Height()));
    // From a stamp at (100, 50), a hit at (103, 53) is 6 away and skipped, while (104, 53) is 7
    // and paints. Skipped hits leave the stored position alone, so a slow drag still adds up to a
    // stamp.
    if (std::abs(px - lastPaintPixelPosition.x) + std::abs(py - lastPaintPixelPosition.y) < kStampSpacing)
        return false;
    lastPaintPixelPosition = {px, py};
    Stamp(px, py);
    return true;
}

void SolarPanel::Stamp(int px, int py) {
    const engine::Texture2D& brush = *dirtBrush;
    engine::Texture2D& mask = *dirtMaskTexture;
    const int brushWidth = brush.Width();
    const int brushHeight = brush.Height();
    const int x0 = px - brushWidth / 2;
    const int y0 = py - brushHeight / 2;
    for (int i = 0; i < brushWidth; ++i) {
        for (int j = 0; j < brushHeight; ++j) {
            // The same wrapped pixel is read and written, so the counter matches the texture.
            const float b = static_cast<float>(brush.GetPixel32(i, j).g) / 255.0f;
            const float g = static_cast<float>(mask.GetPixel32(x0 + i, y0 + j).g) / 255.0f;
            // Brush 0.6 over dirt 1 leaves 0.6 and takes 0.4 off dirtAmount. Neither factor
            // exceeds 1, so the counter cannot rise.
            const float n = b * g;
            dirtAmount -= g - n;
            mask.SetPixel32(x0 + i, y0 + j, {0, engine::Texture2D::ToByte(n), 0, 255});
        }
    }
    mask.Apply();
}

void SolarPanel::Flip() {
    const char* clip = isFlipped ? kFlipBackClip : kFlipClip;
    if (engine::Animation* player = solarAnimation.Get()) {
        engine::Log::Info(std::string("SolarPanel: plays ") + clip);
        player->Play(clip);
    }
    // The flag toggles even when there is no player; the clip was chosen from its value before the
    // toggle.
    isFlipped = !isFlipped;
}

float SolarPanel::GetDirtAmount() const {
    if (!(dirtAmountTotal > 0.0f)) return 0.0f;
    // The sums of float removals may end a hair below nothing.
    return std::max(0.0f, dirtAmount / dirtAmountTotal);
}
