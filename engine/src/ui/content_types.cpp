// Field descriptions of the interface components, the names of their enumerations in content,
// and their registration.
#include "engine/ui/content_types.h"

#include <span>

#include "engine/assets/asset_database.h"
#include "engine/assets/fields.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {

// The unnamed argument only selects the overload by its type. The table is static because the
// returned span points into it and must outlive the call.
std::span<const EnumName> EnumNames(ImageType) {
    static constexpr EnumName names[] = {{"Simple", 0}, {"Filled", 1}};
    return names;
}

std::span<const EnumName> EnumNames(ImageFillOrigin) {
    static constexpr EnumName names[] = {{"Left", 0}, {"Right", 1}};
    return names;
}

// Values run row by row, three to a row: MiddleRight is row 1, column 2, so 1 * 3 + 2 = 5.
std::span<const EnumName> EnumNames(TextAnchor) {
    static constexpr EnumName names[] = {{"UpperLeft", 0},  {"UpperCenter", 1},  {"UpperRight", 2},
                                         {"MiddleLeft", 3}, {"MiddleCenter", 4}, {"MiddleRight", 5},
                                         {"LowerLeft", 6},  {"LowerCenter", 7},  {"LowerRight", 8}};
    return names;
}

// The strings are the keys content uses. Renaming a member is harmless, but changing its string
// stops existing content from matching it.
void RectTransform::Describe(TypeInfo<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin_);
    t.Field("anchorMax", &RectTransform::anchorMax_);
    t.Field("pivot", &RectTransform::pivot_);
    t.Field("anchoredPosition", &RectTransform::anchoredPosition_);
    t.Field("sizeDelta", &RectTransform::sizeDelta_);
}

void Canvas::Describe(TypeInfo<Canvas>& t) {
    // Through the setters, which keep the values in range.
    t.Property("referenceResolution", &Canvas::SetReferenceResolution);
    // For example, a reference resolution of (0, 600) in content is stored as (1, 600). The two
    // sorting members below are written directly, with no setter in between.
    t.Property("matchWidthOrHeight", &Canvas::SetMatchWidthOrHeight);
    t.Field("overrideSorting", &Canvas::overrideSorting_);
    t.Field("sortingOrder", &Canvas::sortingOrder_);
}

// Graphic is not registered as a component of its own; Image and Text take these two fields in
// through Base.
void Graphic::Describe(TypeInfo<Graphic>& t) {
    t.Field("color", &Graphic::color_);
    t.Field("raycastTarget", &Graphic::raycastTarget_);
}

void Image::Describe(TypeInfo<Image>& t) {
    t.Base<Graphic>();
    t.Field("imageType", &Image::type_);  // "type" names the component in content
    t.Field("fillOrigin", &Image::fillOrigin_);
    t.Property("fillAmount", &Image::SetFillAmount);
    t.Field("sprite", &Image::sprite_);
    t.Property("cornerRadius", &Image::SetCornerRadius);
}

void Text::Describe(TypeInfo<Text>& t) {
    // Brings in color and raycastTarget, so text content accepts them beside its own fields.
    t.Base<Graphic>();
    t.Field("text", &Text::text_);
    t.Property("fontSize", &Text::SetFontSize);
    t.Field("alignment", &Text::alignment_);
    t.Field("outlineColor", &Text::outlineColor_);
    t.Property("outlineWidth", &Text::SetOutlineWidth);
}

void CanvasGroup::Describe(TypeInfo<CanvasGroup>& t) {
    t.Property("alpha", &CanvasGroup::SetAlpha);
    t.Field("interactable", &CanvasGroup::interactable_);
    t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts_);
}

void Button::Describe(TypeInfo<Button>& t) {
    // Written straight to the member, so SetInteractable and its tint do not run; the color
    // catches up in OnEnable or the next Update.
    t.Field("interactable", &Button::interactable_);
    // With no graphic set here, the button tints the Graphic on its own object.
    t.Field("targetGraphic", &Button::targetGraphic_);
    t.Field("normalColor", &Button::normalColor_);
    t.Field("pressedColor", &Button::pressedColor_);
    t.Field("disabledColor", &Button::disabledColor_);
}

// Each name is what content writes to ask for that component, and the type's Describe supplies its
// fields.
void RegisterUiContentTypes(AssetDatabase& db) {
    ComponentRegistry& c = db.Components();
    c.Register<RectTransform>("RectTransform");
    c.Register<Canvas>("Canvas");
    c.Register<CanvasGroup>("CanvasGroup");
    c.Register<Image>("Image");
    c.Register<Text>("Text");
    c.Register<Button>("Button");
}

}  // namespace engine
