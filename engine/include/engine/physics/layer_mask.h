// engine/physics/layer_mask.h — sets of the 32 object layers that a ray cast tests.
//
// Every GameObject sits on one layer, 0..31. A LayerMask is a 32-bit set of layers, bit n standing
// for layer n. Layer 2 ("Ignore Raycast") is left out of the default ray-cast mask, so objects
// put there are only found by casts that ask for that layer explicitly. Plain value type; no
// frame-time behaviour.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace engine {

/// Number of object layers.
inline constexpr int kLayerCount = 32;
/// The layer that the default ray-cast mask leaves out.
inline constexpr int kIgnoreRaycastLayer = 2;

class LayerMask {
public:
    /// The empty set.
    constexpr LayerMask() = default;
    /// From raw bits: bit n is layer n.
    constexpr explicit LayerMask(std::uint32_t bits) : bits_(bits) {}

    /// Every layer.
    static constexpr LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }
    static constexpr LayerMask Nothing() { return LayerMask(0u); }
    /// Every layer except kIgnoreRaycastLayer: what casts use when given no mask.
    static constexpr LayerMask DefaultRaycastLayers() { return LayerMask(~(1u << kIgnoreRaycastLayer)); }
    /// The set holding just `layer`; empty when `layer` is outside 0..31.
    static constexpr LayerMask FromLayer(int layer) {
        return layer >= 0 && layer < kLayerCount ? LayerMask(1u << static_cast<unsigned>(layer))
                                                 : LayerMask();
    }
    /// The set of the given layers; numbers outside 0..31 are ignored.
    static constexpr LayerMask FromLayers(std::initializer_list<int> layers) {
        LayerMask m;
        for (int layer : layers) m = m | FromLayer(layer);
        return m;
    }

    constexpr std::uint32_t Value() const { return bits_; }
    /// True when `layer` (0..31) is in the set; false for numbers outside 0..31.
    constexpr bool Contains(int layer) const { return (bits_ & FromLayer(layer).bits_) != 0; }
    constexpr LayerMask With(int layer) const { return *this | FromLayer(layer); }
    constexpr LayerMask Without(int layer) const { return *this & ~FromLayer(layer); }
    constexpr bool IsEmpty() const { return bits_ == 0; }

    friend constexpr LayerMask operator|(LayerMask a, LayerMask b) { return LayerMask(a.bits_ | b.bits_); }
    friend constexpr LayerMask operator&(LayerMask a, LayerMask b) { return LayerMask(a.bits_ & b.bits_); }
    friend constexpr LayerMask operator~(LayerMask a) { return LayerMask(~a.bits_); }
    friend constexpr bool operator==(LayerMask a, LayerMask b) { return a.bits_ == b.bits_; }

private:
    std::uint32_t bits_ = 0;
};

}  // namespace engine
