/*
 * Builds a framed solar panel in two independent halves: a mesh of boxes for the frame and
 * everything behind the glass, and a texture of the cells. The mesh side stacks its boxes in
 * depth, the mounted parts starting where the back sheet ends. The texture side finds, for each
 * pixel, its cell and its place inside that cell, then paints back sheet, cell, fingers and bus
 * bars over one another in that order.
 */
#include "content/generators/solar_panel_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "content/generators/mesh_builder.h"

namespace contentgen {

std::shared_ptr<engine::Mesh> GenerateSolarPanelMesh(const SolarPanelMeshParams& p) {
    MeshBuilder b;
    const float w = p.size.x, h = p.size.y, fw = p.frameWidth, d = p.frameDepth;
    constexpr float kLip = 0.01f;  // the frame stands this far in front of the glass
    // Puts the front face at z = -kLip: a depth of 0.05 gives cz = 0.015 and a frame from -0.01 to
    // 0.04.
    const float cz = 0.5f * d - kLip;
    // The frame: the long sides run past the short ones, so the corners close.
    b.Box(Vector3(-0.5f * (w + fw), 0.0f, cz), Vector3(fw, h + 2.0f * fw, d), p.frameColor);
    b.Box(Vector3(0.5f * (w + fw), 0.0f, cz), Vector3(fw, h + 2.0f * fw, d), p.frameColor);
    b.Box(Vector3(0.0f, -0.5f * (h + fw), cz), Vector3(w, fw, d), Shade(p.frameColor, 0.94f));
    b.Box(Vector3(0.0f, 0.5f * (h + fw), cz), Vector3(w, fw, d), Shade(p.frameColor, 0.94f));
    // The back sheet, just behind the glass, and what is mounted on it.
    const float sheet = std::min(0.006f, 0.2f * d);
    b.Box(Vector3(0.0f, 0.0f, 0.5f * d), Vector3(w, h, sheet), p.backColor);
    // The sheet's rear face, 0.028 at the default depth. Rails and box are offset by half their
    // own depth, so both start on this plane.
    const float back = 0.5f * d + 0.5f * sheet;
    for (float side : {-1.0f, 1.0f})
        b.Box(Vector3(0.0f, side * 0.3f * h, back + 0.015f), Vector3(w + 2.0f * fw, 0.05f, 0.03f),
              p.railColor);
    b.Box(Vector3(0.0f, 0.1f * h, back + 0.025f), Vector3(0.16f, 0.11f, 0.05f), p.boxColor);
    return b.Build("solar_panel_frame");
}

namespace {

float Clamp01(float v) {
    return std::max(0.0f, std::min(1.0f, v));
}

/// A small deterministic shade per cell, so the cells do not look printed.
float CellShade(int column, int row) {
    // Unsigned arithmetic lets the products wrap instead of overflowing. Cell (0, 0) hashes to 0
    // and gets the lowest shade, 0.95; the low ten bits spread the others up to 1.05.
    std::uint32_t x =
        static_cast<std::uint32_t>(column) * 73856093u ^ static_cast<std::uint32_t>(row) * 19349663u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    return 0.95f + 0.1f * static_cast<float>(x & 1023u) / 1023.0f;
}

}  // namespace

std::shared_ptr<engine::Texture2D> GenerateSolarCells(const SolarCellsParams& p) {
    auto tex = std::make_shared<engine::Texture2D>(p.width, p.height);
    const int columns = std::max(1, p.columns), rows = std::max(1, p.rows);
    const float cellPx = std::min(static_cast<float>(p.width) / static_cast<float>(columns),
                                  static_cast<float>(p.height) / static_cast<float>(rows));
    const float g = 0.5f * p.gap;
    // Each side of a cell gives up half the gap. The lower bound keeps the divisions by inner
    // defined when the gap reaches 1.
    const float inner = std::max(1e-3f, 1.0f - 2.0f * g);
    const float busHalf = std::max(0.6f, 0.012f * cellPx);  // pixels
    const float fingerPeriod = cellPx * inner / static_cast<float>(std::max(1, p.fingers));
    std::vector<engine::Color> pixels(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const float cu =
                (static_cast<float>(x) + 0.5f) / static_cast<float>(p.width) * static_cast<float>(columns);
            const float cv =
                (static_cast<float>(y) + 0.5f) / static_cast<float>(p.height) * static_cast<float>(rows);
            const int column = std::min(columns - 1, static_cast<int>(cu));
            const int row = std::min(rows - 1, static_cast<int>(cv));
            const float ix = (cu - static_cast<float>(column) - g) / inner;
            const float iy = (cv - static_cast<float>(row) - g) / inner;
            engine::Color c = p.backColor;
            // The distances to the nearest side edge and the nearest top or bottom edge must add
            // up to corner: 0.05 + 0.05 falls short of 0.12 and shows back sheet, 0.05 + 0.1 is
            // cell.
            const bool inCell = ix >= 0.0f && ix <= 1.0f && iy >= 0.0f && iy <= 1.0f &&
                                std::min(ix, 1.0f - ix) + std::min(iy, 1.0f - iy) >= p.corner;
            if (inCell) {
                // A faint sheen toward the top of each cell, and the fine fingers across it.
                c = Shade(p.cellColor, CellShade(column, row) * (0.88f + 0.24f * iy));
                const float fingerPhase = iy * cellPx * inner / fingerPeriod;
                // Pixels to the middle of the finger's period, which is 64 * 0.95 / 16 = 3.8
                // pixels with the defaults.
                const float fingerDist =
                    std::fabs(fingerPhase - std::floor(fingerPhase) - 0.5f) * fingerPeriod;
                c = engine::Color::Lerp(c, Shade(p.cellColor, 1.9f),
                                        0.45f * Clamp01(1.0f - fingerDist / 0.7f));
                for (int k = 0; k < p.busbars; ++k) {
                    const float bx = (static_cast<float>(k) + 0.5f) / static_cast<float>(p.busbars);
                    const float dist = std::fabs(ix - bx) * cellPx * inner;
                    // A one-pixel ramp softens the bar's edge: with busHalf 0.768 the bar is solid
                    // up to 0.268 pixels from its middle and gone at 1.268.
                    c = engine::Color::Lerp(c, p.busbarColor, Clamp01(busHalf + 0.5f - dist));
                }
            }
            c.a = 1.0f;
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
                   static_cast<std::size_t>(x)] = c;
        }
    }
    tex->SetPixels(pixels);
    tex->Apply();
    return tex;
}

}  // namespace contentgen
