// content/generators/icon_textures.h — small interface pictures drawn from shapes: the pointing
// hand of the gesture hints, the settings gear and the ring of a tap.
//
// Each icon is a union of rounded shapes measured as a signed distance, filled with `fill`, rimmed
// on the inside with `outline` and smoothed over one pixel at its edge; outside it the texture is
// transparent. Rows run bottom to top, like the interface's texture coordinates. The hand points
// up with its fingertip at HandFingertip() (texture units), so an element can put its pivot there.
#pragma once

#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace engine {
template <class T>
class TypeInfo;
}

namespace contentgen {

struct IconParams {
    std::string shape = "hand";  // "hand", "gear" or "ring"
    int size = 128;              // width and height in pixels
    engine::Color fill = engine::Color::White();
    engine::Color outline{0.14f, 0.2f, 0.29f, 1.0f};
    float outlineWidth = 0.035f;  // texture units

    static void Describe(engine::TypeInfo<IconParams>& t);
};

/// Where the hand's fingertip is, in texture units (0..1, bottom-left origin).
engine::Vector2 HandFingertip();

/// The icon; nullptr for an unknown shape.
std::shared_ptr<engine::Texture2D> GenerateIcon(const IconParams& p);

}  // namespace contentgen
