// Fonts through stb_truetype, whose implementation is compiled here and nowhere else (its
// functions static, so that another copy cannot clash). Glyphs are baked as signed distance
// fields once per font; layout then only reads metrics.
#include "engine/render/font.h"

#include <algorithm>
#include <iterator>
#include <mutex>

#include "engine/core/file.h"
#include "engine/core/log.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace engine {

namespace {

// Em size of the baked glyphs, and the distance-field margin around each: an outline up to
// kPadding atlas pixels wide (about a sixth of the em) comes out of the same texels.
constexpr float kBakeEm = 48.0f;
constexpr int kPadding = 8;
// Texel value on the outline itself. Larger values lie inside the glyph and smaller ones outside.
constexpr unsigned char kOnEdge = 128;
constexpr int kAtlasWidth = 1024;

// Printable ASCII, the upper half of Latin-1 and eight punctuation and currency signs, 199 in all.
// The control codes from 0x7F to 0x9F are left out. '?' must stay in the list, as GlyphOrFallback
// depends on it.
std::vector<char32_t> BakedCodepoints() {
    std::vector<char32_t> cps;
    for (char32_t c = 0x20; c < 0x7F; ++c) cps.push_back(c);
    for (char32_t c = 0xA0; c <= 0xFF; ++c) cps.push_back(c);
    for (char32_t c :
         {U'\u2013', U'\u2014', U'\u2018', U'\u2019', U'\u201C', U'\u201D', U'\u2026', U'\u20AC'})
        cps.push_back(c);
    return cps;
}

}  // namespace

// Decodes one code point and moves `i` past it. The caller must ensure i < s.size(). At least one
// byte is consumed each time, so loops over a string end even on malformed input, which yields
// U+FFFD.
char32_t NextCodepoint(std::string_view s, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i++);
    if (b0 < 0x80) return b0;
    int extra = 0;
    char32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1Fu;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0Fu;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07u;
    } else {
        // A continuation byte without a lead byte, or a value that starts no sequence. Only this
        // byte is skipped.
        return 0xFFFD;
    }
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks the sequence is not consumed, so E2 followed by 'A' gives U+FFFD
        // and then 'A'.
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        // Each step appends six bits. E2 82 AC goes 0x2, 0x82, 0x20AC, the euro sign.
        cp = (cp << 6) | (byte(i++) & 0x3Fu);
    }
    return cp;
}

struct Font::Impl {
    // The file's bytes must live as long as `info`, which points into them, and must not be
    // reallocated once it is set up. Kerning still reads them long after loading.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
};

Font::Font() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to destroy it.
Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::string& path, std::string* error) {
    std::string bytes, why;
    if (ReadFile(path, bytes, why) != ReadFileResult::Read) {
        if (error) *error = "cannot open font " + path + " (" + why + ")";
        return nullptr;
    }
    std::shared_ptr<Font> font(new Font());
    Impl& impl = *font->impl_;
    impl.data.assign(bytes.begin(), bytes.end());
    // An empty file gets -1 and takes the same error path, without handing stb_truetype a buffer
    // with nothing in it. Index 0 picks the first font of a collection.
    const int offset = impl.data.empty() ? -1 : stbtt_GetFontOffsetForIndex(impl.data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&impl.info, impl.data.data(), offset)) {
        if (error) *error = "not a TrueType font: " + path;
        return nullptr;
    }
    const stbtt_fontinfo* info = &impl.info;

    // Metrics are kept in ems, so layout only multiplies by the font size. With 2048 units per em,
    // an advance of 1024 is stored as 0.5 and gives 16 at size 32.
    const float unitToEm = stbtt_ScaleForMappingEmToPixels(info, 1.0f);
    const float scale = stbtt_ScaleForMappingEmToPixels(info, kBakeEm);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(info, &ascent, &descent, &lineGap);
    font->ascent_ = static_cast<float>(ascent) * unitToEm;
    font->descent_ = static_cast<float>(descent) * unitToEm;
    // The descent is negative for fonts that reach below the baseline, so subtracting it adds to
    // the height.
    font->lineHeight_ = static_cast<float>(ascent - descent + lineGap) * unitToEm;
    font->bakeEm_ = kBakeEm;
    font->distanceRange_ = static_cast<float>(kPadding);

    struct Bitmap {
        unsigned char* pixels = nullptr;  // top row first, as stb_truetype gives it
        int w = 0, h = 0;
    };
    std::vector<Bitmap> bitmaps;
    // 128 / 8 = 16 steps per pixel of distance, so the value falls to 0 exactly at the outer edge
    // of the margin.
    const float pixelDistScale = static_cast<float>(kOnEdge) / static_cast<float>(kPadding);
    for (char32_t cp : BakedCodepoints()) {
        const int index = stbtt_FindGlyphIndex(info, static_cast<int>(cp));
        // Index 0 is the font's missing-glyph shape. The space is kept even then, so that words
        // stay apart.
        if (index == 0 && cp != U' ') continue;  // not in this font
        Glyph g;
        g.codepoint = cp;
        g.glyphIndex = index;
        int advance = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(info, index, &advance, &lsb);
        g.advance = static_cast<float>(advance) * unitToEm;
        Bitmap bm;
        int xoff = 0, yoff = 0;
        bm.pixels = stbtt_GetGlyphSDF(info, scale, index, kPadding, kOnEdge, pixelDistScale, &bm.w, &bm.h,
                                      &xoff, &yoff);
        // Glyphs without an outline, such as the space, have no bitmap. They keep an atlas width
        // of 0, which packing and layout take as nothing to draw.
        if (bm.pixels) {
            g.left = static_cast<float>(xoff) / kBakeEm;
            g.width = static_cast<float>(bm.w) / kBakeEm;
            g.height = static_cast<float>(bm.h) / kBakeEm;
            // With yoff = -40 and a height of 50, the lower edge is 10 pixels below the baseline,
            // so bottom is -10/48 em with y up.
            g.bottom = -static_cast<float>(yoff + bm.h) / kBakeEm;  // yoff: top edge, y down
            g.atlasW = bm.w;
            g.atlasH = bm.h;
        }
        // Both lists grow together, and the copy loop below pairs them by index. That is why
        // packing sorts a list of indices instead of the glyphs.
        font->glyphs_.push_back(g);
        bitmaps.push_back(bm);
    }

    // Shelf packing, tallest first, one texel apart so that linear filtering never bleeds.
    std::vector<std::size_t> order(font->glyphs_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return font->glyphs_[a].atlasH > font->glyphs_[b].atlasH;
    });
    int x = 1, y = 1, shelf = 0;
    for (std::size_t i : order) {
        Glyph& g = font->glyphs_[i];
        if (g.atlasW == 0) continue;
        // At x = 1000 a glyph 30 wide would need 1031 texels, so it opens a new shelf above the
        // tallest glyph of the current one.
        if (x + g.atlasW + 1 > kAtlasWidth) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        g.atlasX = x;
        g.atlasY = y;
        x += g.atlasW + 1;
        shelf = std::max(shelf, g.atlasH);
    }
    int height = 1;
    while (height < y + shelf + 1) height *= 2;
    font->atlasWidth_ = kAtlasWidth;
    font->atlasHeight_ = height;
    // Zero means far outside an outline, so the gaps between glyphs draw nothing.
    font->atlas_.assign(static_cast<std::size_t>(kAtlasWidth) * static_cast<std::size_t>(height), 0);
    for (std::size_t i = 0; i < font->glyphs_.size(); ++i) {
        const Glyph& g = font->glyphs_[i];
        const Bitmap& bm = bitmaps[i];
        if (!bm.pixels) continue;
        for (int row = 0; row < bm.h; ++row) {
            // The atlas keeps the bottom row first, as textures do.
            const unsigned char* src =
                bm.pixels + static_cast<std::size_t>(bm.h - 1 - row) * static_cast<std::size_t>(bm.w);
            std::uint8_t* dst = &font->atlas_[static_cast<std::size_t>(g.atlasY + row) * kAtlasWidth +
                                              static_cast<std::size_t>(g.atlasX)];
            std::copy(src, src + bm.w, dst);
        }
        stbtt_FreeSDF(bm.pixels, nullptr);
    }
    // FindGlyph's binary search needs this order. It must wait until the bitmaps are copied, since
    // it breaks the pairing by index.
    std::sort(font->glyphs_.begin(), font->glyphs_.end(),
              [](const Glyph& a, const Glyph& b) { return a.codepoint < b.codepoint; });
    return font;
}

std::shared_ptr<Font> Font::Default() {
    static std::once_flag once;
    static std::shared_ptr<Font> font;
    // A failed load is final as well: the error is logged once, and each later call returns null,
    // which callers must expect.
    std::call_once(once, [] {
        std::string error;
        font = Load(kDefaultPath, &error);
        if (!font) Log::Error("text: " + error + " (labels will not be drawn)");
    });
    return font;
}

const Font::Glyph* Font::FindGlyph(char32_t codepoint) const {
    auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), codepoint,
                               [](const Glyph& g, char32_t cp) { return g.codepoint < cp; });
    return it != glyphs_.end() && it->codepoint == codepoint ? &*it : nullptr;
}

const Font::Glyph* Font::GlyphOrFallback(char32_t codepoint) const {
    if (const Glyph* g = FindGlyph(codepoint)) return g;
    // Still null when the font has no '?', so callers test the result.
    return FindGlyph(U'?');
}

// The order matters: `a` stands left of `b`. The result is in ems.
float Font::Kerning(const Glyph& a, const Glyph& b) const {
    const float unitToEm = stbtt_ScaleForMappingEmToPixels(&impl_->info, 1.0f);
    return static_cast<float>(stbtt_GetGlyphKernAdvance(&impl_->info, a.glyphIndex, b.glyphIndex)) * unitToEm;
}

// Measures up to the first line break. It must add up kerning and advances just as Layout does, or
// aligned lines would be off.
float Font::MeasureLine(std::string_view utf8, float fontSize) const {
    float width = 0;
    const Glyph* previous = nullptr;
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t cp = NextCodepoint(utf8, i);
        if (cp == U'\n') break;
        const Glyph* g = GlyphOrFallback(cp);
        if (!g) continue;
        if (previous) width += Kerning(*previous, *g);
        width += g->advance;
        previous = g;
    }
    return width * fontSize;
}

std::vector<GlyphQuad> Font::Layout(std::string_view utf8, const Rect& rect, float fontSize, float alignX,
                                    float alignY) const {
    std::vector<GlyphQuad> quads;
    Layout(utf8, rect, fontSize, alignX, alignY, quads);
    return quads;
}

void Font::Layout(std::string_view utf8, const Rect& rect, float fontSize, float alignX, float alignY,
                  std::vector<GlyphQuad>& quads) const {
    // Lets a caller reuse one vector from call to call.
    quads.clear();
    const auto lineCount = static_cast<std::size_t>(std::count(utf8.begin(), utf8.end(), '\n')) + 1;
    const float ascent = ascent_ * fontSize;
    const float descent = descent_ * fontSize;
    const float lineHeight = lineHeight_ * fontSize;
    // Ascent 9, descent -2 and line height 12 with three lines give 11 + 24 = 35.
    const float block = ascent - descent + lineHeight * static_cast<float>(lineCount - 1);
    // Top of the block of lines, then the first baseline below it.
    const float top = rect.y + (rect.height - block) * alignY + block;
    float baseline = top - ascent;
    const float atlasW = static_cast<float>(atlasWidth_);
    const float atlasH = static_cast<float>(atlasHeight_);
    // `<=` gives text ending in a line break its empty last line, matching lineCount. Setting
    // start to size + 1 ends the loop.
    for (std::size_t start = 0; start <= utf8.size();) {
        const std::size_t nl = utf8.find('\n', start);
        const std::string_view line =
            utf8.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        start = nl == std::string_view::npos ? utf8.size() + 1 : nl + 1;
        // alignX 0 is left, 0.5 centred and 1 right, applied to each line on its own. A line wider
        // than the rectangle sticks out rather than wrapping.
        float pen = rect.x + (rect.width - MeasureLine(line, fontSize)) * alignX;
        const Glyph* previous = nullptr;
        for (std::size_t i = 0; i < line.size();) {
            const Glyph* g = GlyphOrFallback(NextCodepoint(line, i));
            if (!g) continue;
            if (previous) pen += Kerning(*previous, *g) * fontSize;
            // A space adds no quad but still moves the pen, so the number of quads can be lower
            // than the number of characters.
            if (g->atlasW > 0) {
                GlyphQuad q;
                q.codepoint = g->codepoint;
                q.box = Rect{pen + g->left * fontSize, baseline + g->bottom * fontSize, g->width * fontSize,
                             g->height * fontSize};
                q.uv = Rect{static_cast<float>(g->atlasX) / atlasW, static_cast<float>(g->atlasY) / atlasH,
                            static_cast<float>(g->atlasW) / atlasW, static_cast<float>(g->atlasH) / atlasH};
                quads.push_back(q);
            }
            pen += g->advance * fontSize;
            previous = g;
        }
        baseline -= lineHeight;
    }
}

}  // namespace engine
