// engine/ui/text.h — a text label: its string, size, alignment and outline.
//
// The label's state (string, font size, colour, alignment, outline) is what game code and tests
// read and write; turning it into glyphs is the renderer's job. The string is UTF-8 and may hold
// line breaks. The font size and outline width are in canvas units, so they scale with the canvas
// and with the element's Transform scale. The outline colour's alpha is multiplied by the label's
// drawn alpha. An empty string draws nothing but the label still takes hits like any graphic.
#pragma once

#include <span>
#include <string>

#include "engine/ui/graphic.h"

namespace engine {

template <class T>
class TypeInfo;
struct EnumName;

/// Where the text sits in its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
/// Content names: the enumerators' names (ui/content_types.cpp).
std::span<const EnumName> EnumNames(TextAnchor);

class Text : public Graphic {
public:
    Text() = default;

    /// The string shown (UTF-8). Named GetText/SetText: a member cannot share the class's name.
    const std::string& GetText() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    /// Canvas units; values below 1 read 1.
    int FontSize() const { return fontSize_; }
    void SetFontSize(int size) { fontSize_ = size < 1 ? 1 : size; }
    TextAnchor Alignment() const { return alignment_; }
    const engine::Color& OutlineColor() const { return outlineColor_; }
    void SetOutlineColor(const engine::Color& c) { outlineColor_ = c; }
    /// Canvas units; 0 = no outline. Negative values read 0.
    float OutlineWidth() const { return outlineWidth_; }
    void SetOutlineWidth(float w) { outlineWidth_ = w > 0.0f ? w : 0.0f; }

    /// Content fields: the graphic's, and "text", "fontSize", "alignment", "outlineColor", "outlineWidth".
    static void Describe(TypeInfo<Text>& t);

private:
    std::string text_;
    int fontSize_ = 32;
    TextAnchor alignment_ = TextAnchor::MiddleCenter;
    engine::Color outlineColor_ = engine::Color::Black();
    float outlineWidth_ = 0.0f;
};

}  // namespace engine
