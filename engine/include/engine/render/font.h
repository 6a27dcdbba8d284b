// engine/render/font.h — a TrueType font baked once into a distance-field glyph atlas, and layout.
//
// Font::Load reads a TrueType file and bakes every glyph of printable ASCII, Latin-1 and a few
// punctuation marks (ellipsis, curly quotes, dashes, euro) into one single-channel atlas of signed
// distances: a texel reads 128 on a glyph's outline, more inside, less outside, changing by
// 128 / DistanceRange() per atlas pixel. One atlas serves every size, and an outline of any width
// up to DistanceRange() atlas pixels comes from the same texels, so labels with an outline cost no
// extra pass. The atlas is built on the CPU (no GPU needed); the render device uploads it once.
//
// Layout places glyph boxes for a UTF-8 string (lines split at '\n', no wrapping) inside a
// rectangle, in that rectangle's units with y up: font size is the em size in those units. Unknown
// characters draw as '?'. Fonts are immutable once loaded and may be shared.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

/// One glyph to draw: its box (distance-field margin included) and where it sits in the atlas.
struct GlyphQuad {
    char32_t codepoint = 0;
    Rect box;  // layout units, y up
    Rect uv;   // atlas texture coordinates 0..1, (uv.x, uv.y) at the box's bottom-left corner
};

class Font {
public:
    /// The bold sans-serif face the interface uses (Debian's fonts-dejavu-core).
    static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    /// Reads and bakes the font at `path`; nullptr (and `error` set, if given) when it cannot.
    static std::shared_ptr<Font> Load(const std::string& path, std::string* error = nullptr);
    /// The font at kDefaultPath, loaded on the first call and kept for the process; nullptr when
    /// it cannot be read (the failure is logged once).
    static std::shared_ptr<Font> Default();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // --- atlas ---
    int AtlasWidth() const { return atlasWidth_; }
    int AtlasHeight() const { return atlasHeight_; }
    /// AtlasWidth() * AtlasHeight() distance bytes, bottom row first.
    const std::vector<std::uint8_t>& Atlas() const { return atlas_; }
    /// The em size, in atlas pixels, the glyphs were baked at.
    float BakeEmPixels() const { return bakeEm_; }
    /// Atlas pixels from the outline to the ends of the byte range (0 outside, 255 inside).
    float DistanceRange() const { return distanceRange_; }
    /// Number of glyphs in the atlas.
    std::size_t GlyphCount() const { return glyphs_.size(); }

    // --- metrics, as fractions of the em size ---
    /// Baseline to baseline.
    float LineHeight() const { return lineHeight_; }

    /// Advance width of one line of `utf8` (up to its first '\n') at em size `fontSize`.
    float MeasureLine(std::string_view utf8, float fontSize) const;
    /// Glyph boxes of `utf8` at em size `fontSize`, aligned inside `rect`: alignX 0 left, 0.5
    /// centre, 1 right (each line on its own); alignY 0 bottom, 0.5 middle, 1 top (the block of
    /// lines, from the first line's ascent to the last line's descent). Spaces give no box.
    std::vector<GlyphQuad> Layout(std::string_view utf8, const Rect& rect, float fontSize, float alignX,
                                  float alignY) const;
    /// The same into `out` (cleared first), so that a caller drawing every frame keeps its buffer.
    void Layout(std::string_view utf8, const Rect& rect, float fontSize, float alignX, float alignY,
                std::vector<GlyphQuad>& out) const;

private:
    struct Glyph {
        char32_t codepoint = 0;
        int glyphIndex = 0;
        float advance = 0;                                   // em fractions
        float left = 0, bottom = 0;                          // box corner relative to the pen, em fractions
        float width = 0, height = 0;                         // box size, em fractions
        int atlasX = 0, atlasY = 0, atlasW = 0, atlasH = 0;  // texels, bottom-left corner
    };
    struct Impl;

    Font();
    const Glyph* FindGlyph(char32_t codepoint) const;
    const Glyph* GlyphOrFallback(char32_t codepoint) const;
    float Kerning(const Glyph& a, const Glyph& b) const;

    std::unique_ptr<Impl> impl_;
    std::vector<Glyph> glyphs_;  // sorted by codepoint
    std::vector<std::uint8_t> atlas_;
    int atlasWidth_ = 0;
    int atlasHeight_ = 0;
    float bakeEm_ = 0;
    float distanceRange_ = 0;
    // Em fractions: ascent above the baseline (positive), descent below it (negative).
    float ascent_ = 0, descent_ = 0, lineHeight_ = 0;
};

/// Decodes one UTF-8 code point at `i`, advancing `i`; malformed bytes give U+FFFD.
char32_t NextCodepoint(std::string_view utf8, std::size_t& i);

}  // namespace engine
