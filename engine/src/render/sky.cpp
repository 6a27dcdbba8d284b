/*
 * Reads the sky's colours, texture and tint from its material on each call, with fixed fallbacks
 * when there is none.
 */
#include "engine/render/sky.h"

namespace engine {

// Without a material the fallback is the same default that GetColor receives.
Color Sky::TopColor() const {
    return material_ ? material_->GetColor("Top", kDefaultTop) : kDefaultTop;
}

Color Sky::BottomColor() const {
    return material_ ? material_->GetColor("Bottom", kDefaultBottom) : kDefaultBottom;
}

std::shared_ptr<Texture2D> Sky::Texture() const {
    return material_ ? material_->GetTexture("_MainTex") : nullptr;
}

Color Sky::TextureTint() const {
    return material_ ? material_->GetColor("_Color", Color::White()) : Color::White();
}

}  // namespace engine
