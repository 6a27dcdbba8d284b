// content/generators/solar_panel_mesh.h — the solar panel's frame and the look of its cells.
//
// SolarPanelMesh: everything of a framed panel but its glass, in the panel's own space: the glass
// (a separate quad of `size`, the wiped surface) lies in the XY plane at z = 0 facing -Z, centred
// on the origin. Around it an aluminium frame of `frameWidth` whose lip stands 0.01 in front of
// the glass and which reaches `frameDepth` back; behind the glass a white back sheet, two
// mounting rails across X and a junction box, so that the flipped panel shows its back.
// SolarCells: a texture of `columns` × `rows` cells (dark blue, their corners cut, three silver
// bus bars and fine fingers each) on a light back sheet showing through the gaps. Both are made
// from their parameters alone, while content loads.
#pragma once

#include <memory>

#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace engine {
template <class T>
class TypeInfo;
}

namespace contentgen {

struct SolarPanelMeshParams {
    engine::Vector2 size{1.0f, 1.65f};  // of the glass
    float frameWidth = 0.04f;
    float frameDepth = 0.05f;
    engine::Color frameColor{0.76f, 0.78f, 0.82f, 1.0f};
    engine::Color backColor{0.92f, 0.93f, 0.94f, 1.0f};
    engine::Color railColor{0.55f, 0.57f, 0.6f, 1.0f};
    engine::Color boxColor{0.15f, 0.16f, 0.18f, 1.0f};

    static void Describe(engine::TypeInfo<SolarPanelMeshParams>& t);
};

struct SolarCellsParams {
    int width = 384;
    int height = 640;
    int columns = 6;
    int rows = 10;
    float gap = 0.05f;     // between two cells, as a share of a cell
    float corner = 0.12f;  // cut off each corner of a cell, same units
    int busbars = 3;       // vertical bars across each cell
    int fingers = 16;      // fine horizontal lines across each cell
    engine::Color cellColor{0.07f, 0.13f, 0.3f, 1.0f};
    engine::Color busbarColor{0.74f, 0.76f, 0.8f, 1.0f};
    engine::Color backColor{0.86f, 0.88f, 0.91f, 1.0f};

    static void Describe(engine::TypeInfo<SolarCellsParams>& t);
};

std::shared_ptr<engine::Mesh> GenerateSolarPanelMesh(const SolarPanelMeshParams& p);
std::shared_ptr<engine::Texture2D> GenerateSolarCells(const SolarCellsParams& p);

}  // namespace contentgen
