// engine/physics/layer_mask_codec.h — how a LayerMask field is written in content.
//
// Include this where a class with a LayerMask field describes its fields (fields.h). A mask is
// written either as its bits, an integer from 0 to 4294967295 (bit n is layer n: 256 is layer 8
// alone), or as an array of layer numbers 0..31 ([0, 8] is layers 0 and 8; [] is no layer).
// Layers have numbers only in this engine, no names, so names are not accepted. Read at load time.
#pragma once

#include "engine/assets/fields.h"
#include "engine/physics/layer_mask.h"

namespace engine {

template <>
struct Codec<LayerMask> {
    /// Fails naming the pointer on anything else, or on a layer outside 0..31 (defined in
    /// physics/content_types.cpp).
    static void Read(const Json& j, LayerMask& out, ReadContext& ctx);
};

}  // namespace engine
