// GL-free pieces: font layout, frame statistics, PNG encoding.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/font.h"
#include "engine/render/png.h"
#include "engine/render/render_stats.h"
#include "engine/render/screenshot.h"

namespace gles_test {
namespace {

using namespace engine;

// The result may be null when the font is not installed, so callers test it and skip before using
// it.
std::shared_ptr<Font> DefaultFont() {
    std::shared_ptr<Font> font = Font::Default();
    return font;
}

// The bounds start inverted, so the first quad sets all four. An empty list would return a
// rectangle of negative size, so callers need at least one quad.
Rect Extent(const std::vector<GlyphQuad>& quads) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const GlyphQuad& q : quads) {
        x0 = std::min(x0, q.box.x);
        y0 = std::min(y0, q.box.y);
        x1 = std::max(x1, q.box.XMax());
        y1 = std::max(y1, q.box.YMax());
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

TEST(FontLayout, AlignsLinesInsideTheirRectangle) {
    const std::shared_ptr<Font> font = DefaultFont();
    if (!font) GTEST_SKIP() << "the default font " << Font::kDefaultPath << " is not installed";
    EXPECT_GE(font->GlyphCount(), 180u);
    // Centred on the origin, so centred text must have its middle at x = 0. The y axis points up:
    // YMax is the top.
    const Rect rect{-300, -50, 600, 100};
    const float size = 60;
    // Glyph boxes include this border, so it is taken off before comparing with the text's own
    // edges. For instance, a range of 4 baked at 40 pixels per em would add 6 at size 60.
    const float margin = font->DistanceRange() / font->BakeEmPixels() * size;  // the distance-field border

    const std::vector<GlyphQuad> centred = font->Layout("LEVEL 1", rect, size, 0.5f, 0.5f);
    ASSERT_EQ(centred.size(), 6u) << "no box for the space";
    const Rect c = Extent(centred);
    EXPECT_NEAR(c.Center().x, 0.0f, 3.0f);
    // MeasureLine gives advances while the boxes follow the glyph shapes, so the spacing at both
    // ends may differ; at size 60 the tolerance is 12.
    EXPECT_NEAR(c.width - 2 * margin, font->MeasureLine("LEVEL 1", size), size * 0.2f);

    const Rect left = Extent(font->Layout("LEVEL 1", rect, size, 0.0f, 0.5f));
    EXPECT_NEAR(left.x + margin, rect.x, size * 0.15f);
    const Rect right = Extent(font->Layout("LEVEL 1", rect, size, 1.0f, 1.0f));
    EXPECT_NEAR(right.XMax() - margin, rect.XMax(), size * 0.15f);
    EXPECT_LE(right.YMax() - margin, rect.YMax() + 1.0f) << "top alignment keeps the caps inside";
    // Together with the line above, this pins the top of the caps to within 24 units below the
    // rectangle's top edge.
    EXPECT_GT(right.YMax() - margin, rect.YMax() - size * 0.4f);

    // Sizes scale the whole layout; a second line sits one line height lower.
    EXPECT_NEAR(font->MeasureLine("LEVEL 1", 2 * size), 2 * font->MeasureLine("LEVEL 1", size), 0.01f);
    const std::vector<GlyphQuad> two = font->Layout("A\nA", rect, size, 0.5f, 0.5f);
    ASSERT_EQ(two.size(), 2u);
    // With y up, the first line has the larger y, so the difference is positive and equals one
    // line height.
    EXPECT_NEAR(two[0].box.y - two[1].box.y, font->LineHeight() * size, 0.01f);
    EXPECT_FLOAT_EQ(two[0].box.x, two[1].box.x);

    // Characters outside the atlas draw as '?'.
    const std::vector<GlyphQuad> unknown = font->Layout("\xE4\xB8\x80", rect, size, 0.5f, 0.5f);
    // The three bytes encode one character, so one quad is expected, not one for each byte.
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0].codepoint, U'?');
}

TEST(FontLayout, AtlasHoldsDistancesAroundEachGlyph) {
    const std::shared_ptr<Font> font = DefaultFont();
    if (!font) GTEST_SKIP() << "the default font is not installed";
    // The layout serves only to find the dot's place in the atlas; the rectangle and size do not
    // affect its uv box.
    const GlyphQuad dot = font->Layout(".", {0, 0, 100, 100}, 48, 0.5f, 0.5f).at(0);
    const int w = font->AtlasWidth();
    // Turns uv into whole texel indices by truncation and reads a row-major atlas with one byte
    // per texel.
    const auto texel = [&](float u, float v) {
        return font->Atlas()[static_cast<std::size_t>(v * static_cast<float>(font->AtlasHeight())) *
                                 static_cast<std::size_t>(w) +
                             static_cast<std::size_t>(u * static_cast<float>(w))];
    };
    EXPECT_GT(texel(dot.uv.Center().x, dot.uv.Center().y), 170) << "deep inside the dot";
    // Half a texel in from the box's corner is the centre of the corner texel, so truncation
    // cannot slip into a neighbour.
    EXPECT_LT(texel(dot.uv.x + 0.5f / static_cast<float>(w),
                    dot.uv.y + 0.5f / static_cast<float>(font->AtlasHeight())),
              30)
        << "the box's corner is outside the glyph";
}

TEST(Utf8, DecodesCodePointsAndReplacesMalformedBytes) {
    // In the second case C3 A9 carries the bits 3 and 29 hex: 3 * 64 + 41 = 233, which is E9. A
    // lone lead byte and an invalid byte each become U+FFFD, and the x after the invalid one
    // survives.
    const struct {
        std::string text;
        std::u32string expected;
    } cases[] = {
        {"AB", U"AB"},
        {"\xC3\xA9t\xC3\xA9", U"\u00E9t\u00E9"},
        {"\xE2\x80\xA6", U"\u2026"},
        {"\xF0\x9F\x90\xB4", U"\U0001F434"},
        {"\xC3", U"\uFFFD"},
        {"\xFFx", U"\uFFFDx"},
    };
    for (const auto& c : cases) {
        std::u32string decoded;
        // NextCodepoint moves i forward itself; it has to do so for malformed bytes too, or this
        // loop would never end.
        for (std::size_t i = 0; i < c.text.size();) decoded.push_back(NextCodepoint(c.text, i));
        EXPECT_EQ(decoded, c.expected) << c.text;
    }
}

TEST(FrameStatistics, SummarisesByNearestRank) {
    struct Case {
        std::vector<double> values;
        double median, p95, max;
    };
    // Filled from 20 down to 1, so the summary is right only if it orders the values first.
    std::vector<double> twenty;
    for (int i = 20; i >= 1; --i) twenty.push_back(i);
    // Nearest rank takes the value at position p * n, rounded up. For four values the median is
    // the 2nd, with no averaging, and the 95th percentile is 3.8, so the 4th; for twenty they are
    // the 10th and the 19th. No values give zeros.
    const Case cases[] = {
        {{}, 0, 0, 0}, {{5}, 5, 5, 5}, {{3, 1, 2}, 2, 3, 3}, {{4, 1, 3, 2}, 2, 4, 4}, {twenty, 10, 19, 20},
    };
    for (const Case& c : cases) {
        const StatSummary s = FrameStatistics::Summarize(c.values);
        EXPECT_EQ(s.median, c.median);
        EXPECT_EQ(s.p95, c.p95);
        EXPECT_EQ(s.max, c.max);
    }
}

TEST(FrameStatistics, ReportsOneLinePerFigure) {
    FrameStatistics stats;
    RenderStats frame;
    frame.drawCalls = 12;
    frame.triangles = 300;
    frame.shadowDrawCalls = 2;
    frame.shadowTriangles = 120;
    // The same struct is changed between calls, so AddFrame has to take in its figures at once.
    // Sorted, the times are 16, 17 and 20 ms: the median is 17, and the 95th percentile, rank 2.85
    // rounded up to 3, is 20.
    stats.AddFrame(0.016, frame);
    frame.textureUploadBytes = 64;
    frame.drawCalls = 14;
    stats.AddFrame(0.020, frame);
    stats.AddFrame(0.017, frame);
    const std::vector<std::string> lines = stats.ReportLines();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "frames 3: frame time median 17.00 ms, 95th percentile 20.00 ms");
    EXPECT_EQ(lines[1], "draw calls per frame: median 14, max 14");
    EXPECT_EQ(lines[2], "triangles per frame: median 300, max 300");
    EXPECT_EQ(lines[3], "texture bytes uploaded per frame: median 64, max 64");
    EXPECT_EQ(lines[4], "mesh bytes uploaded per frame: median 0, max 0");
    EXPECT_EQ(lines[5], "shadow map draw calls (of the draw calls) per frame: median 2, max 2");
    EXPECT_EQ(lines[6], "shadow map triangles (of the triangles) per frame: median 120, max 120");
}

TEST(Screenshot, PngKeepsPixelsAndRowOrder) {
    RenderImage image;
    image.width = 3;
    image.height = 2;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // Red encodes the column and green the row, so swapped axes or a flipped row order
            // would show up in the comparison below.
            const std::uint8_t px[4] = {static_cast<std::uint8_t>(40 * x), static_cast<std::uint8_t>(100 * y),
                                        7, 255};
            image.rgba.insert(image.rgba.end(), px, px + 4);
        }
    const std::vector<std::uint8_t> png = EncodePng(image);
    ASSERT_FALSE(png.empty());
    std::string error;
    const std::shared_ptr<Texture2D> decoded = DecodePng(png.data(), png.size(), "shot", &error);
    ASSERT_TRUE(decoded) << error;
    ASSERT_EQ(decoded->Width(), 3);
    ASSERT_EQ(decoded->Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(decoded->GetPixel32(x, y), image.Pixel(x, y)) << x << "," << y;
    // An image without pixels yields no bytes at all, not a PNG of size zero.
    EXPECT_TRUE(EncodePng(RenderImage{}).empty());
}

}  // namespace
}  // namespace gles_test
