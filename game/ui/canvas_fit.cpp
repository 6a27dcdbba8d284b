/*
 * Picks whether the canvas scales by width or height by comparing the screen's aspect with the
 * reference's, and reapplies the choice each frame.
 */
#include "game/ui/canvas_fit.h"

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"

float CanvasFit::FittingMatch(int screenW, int screenH, float referenceW, float referenceH) {
    // A screen or reference without a size has no aspect, so the width is matched.
    if (screenW <= 0 || screenH <= 0 || referenceW <= 0.0f || referenceH <= 0.0f) return 0.0f;
    // Compare the aspects without dividing: wider than the reference means the height is the
    // tight side.
    const double wide = static_cast<double>(screenW) * static_cast<double>(referenceH);
    // On a 720 x 1280 reference, 1920 x 1080 compares 2457600 with 777600 and gives 1; 1080 x 1920
    // gives equal products and so 0.
    const double reference = static_cast<double>(screenH) * static_cast<double>(referenceW);
    return wide > reference ? 1.0f : 0.0f;
}

void CanvasFit::Awake() {
    Fit();
}

void CanvasFit::LateUpdate() {
    Fit();
}

void CanvasFit::Fit() {
    engine::Canvas* canvas = GetComponent<engine::Canvas>();
    if (!canvas) return;
    const engine::World& w = gameObject().scene().world();
    const engine::Vector2& ref = canvas->ReferenceResolution();
    canvas->SetMatchWidthOrHeight(FittingMatch(w.ScreenWidth(), w.ScreenHeight(), ref.x, ref.y));
}
