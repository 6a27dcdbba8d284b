// engine/ui/image.h — a rectangle of colour, optionally textured, optionally filled part-way.
//
// A simple image covers its whole rectangle. A filled image covers a horizontal part of it:
// fillAmount (0..1) of the width, growing from the fill origin (the left edge by default), with
// the texture cut to match (not squeezed). Ray casts hit the whole rectangle whatever the fill.
// The sprite is an optional texture stretched over the rectangle; without one the image is its
// colour. A corner radius (canvas units) rounds the corners when drawn; it does not change hits.
#pragma once

#include <memory>
#include <span>

#include "engine/render/texture.h"
#include "engine/ui/graphic.h"

namespace engine {

template <class T>
class TypeInfo;
struct EnumName;

enum class ImageType { Simple, Filled };
/// The edge a filled image grows from.
enum class ImageFillOrigin { Left, Right };
/// Content names "Simple", "Filled"; "Left", "Right" (ui/content_types.cpp).
std::span<const EnumName> EnumNames(ImageType);
std::span<const EnumName> EnumNames(ImageFillOrigin);

class Image : public Graphic {
public:
    Image() = default;

    ImageType Type() const { return type_; }
    void SetType(ImageType type) { type_ = type; }
    ImageFillOrigin FillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(ImageFillOrigin origin) { fillOrigin_ = origin; }
    /// The filled fraction, always within 0..1 (writes are clamped; NaN reads 0). Used by filled images.
    float FillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);

    /// The texture stretched over the rectangle; may be empty (plain colour). Shared, not owned.
    const std::shared_ptr<Texture2D>& Sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Texture2D> sprite) { sprite_ = std::move(sprite); }
    /// Rounded-corner radius in canvas units; 0 = square corners. Negative values read 0.
    float CornerRadius() const { return cornerRadius_; }
    void SetCornerRadius(float radius) { cornerRadius_ = radius > 0.0f ? radius : 0.0f; }

    /// The part of the local rectangle `rect` that is drawn (all of it unless filled).
    Rect DrawnRect(const Rect& rect) const;
    /// The texture coordinates (0..1) of the drawn part.
    Rect DrawnUv() const;

    /// Content fields: the graphic's, and "imageType" ("type" names the component), "fillOrigin",
    /// "fillAmount", "sprite" (a texture asset), "cornerRadius".
    static void Describe(TypeInfo<Image>& t);

private:
    std::shared_ptr<Texture2D> sprite_;
    ImageType type_ = ImageType::Simple;
    ImageFillOrigin fillOrigin_ = ImageFillOrigin::Left;
    float fillAmount_ = 1.0f;
    float cornerRadius_ = 0.0f;
};

}  // namespace engine
