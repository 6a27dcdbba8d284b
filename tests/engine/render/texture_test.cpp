/*
 * Checks the CPU side of a texture: how pixels are addressed, stored as bytes, tracked as changed,
 * sampled and copied. Writes wrap around the edges and grow a written rectangle; Apply moves that
 * into a pending rectangle and raises the version, and TakeUploadRects empties the pending one,
 * cut into pieces that lie inside the texture. The tests follow that order, since a write is not
 * offered for upload until Apply has run. No graphics device is involved, and sizes with unequal
 * sides are used where swapped axes could hide.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/texture.h"

using namespace engine;

namespace {

// A 5 x 3 texture: the sides differ so that swapped axes show.
constexpr int kW = 5, kH = 3;

struct WrapCase {
    int x, y;    // where the write goes
    int wx, wy;  // the pixel it must land on
};

class TextureWrap : public ::testing::TestWithParam<WrapCase> {};

// The loop compares every pixel with the marker, so a write that lands in the wrong place or
// touches a second pixel fails too.
TEST_P(TextureWrap, WritesAndReadsBeyondTheEdgesWrapToTheSamePixel) {
    const WrapCase c = GetParam();
    Texture2D tex(kW, kH, Color::Black());
    const Color32 marker{10, 20, 30, 40};
    tex.SetPixel32(c.x, c.y, marker);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            EXPECT_EQ(tex.GetPixel32(x, y) == marker, x == c.wx && y == c.wy) << "pixel " << x << "," << y;
    EXPECT_EQ(tex.GetPixel32(c.x, c.y), marker) << "reading the same coordinate reads the written pixel";
    // One pixel only: the fill done by the constructor does not count as a write.
    EXPECT_EQ(tex.WrittenRect(), (PixelRect{c.wx, c.wy, 1, 1}));
}

// Negative coordinates need a true modulo, not the remainder of C++: -6 on width 5 must give 4,
// where % gives -1. The last case does the same near the limits of int: 2000000001 leaves 1 on
// width 5, and -2000000000 leaves 1 on height 3.
INSTANTIATE_TEST_SUITE_P(Cases, TextureWrap,
                         ::testing::Values(WrapCase{2, 1, 2, 1}, WrapCase{-1, 0, 4, 0}, WrapCase{0, -1, 0, 2},
                                           WrapCase{5, 3, 0, 0}, WrapCase{-5, -3, 0, 0},
                                           WrapCase{-6, -4, 4, 2}, WrapCase{12, 7, 2, 1},
                                           WrapCase{-11, 8, 4, 2}, WrapCase{2000000001, -2000000000, 1, 1}));

TEST(Texture2D, ColorsRoundToTheNearestByteAndClamp) {
    Texture2D tex(2, 2);
    // The byte is the input times 255, rounded: 0.5 gives 127.5 and so 128, while the inputs just
    // below and above half a step give 0 and 1.
    const struct {
        float in;
        std::uint8_t byte;
    } cases[] = {{0.0f, 0},  {1.0f, 255}, {0.5f, 128}, {0.2f, 51}, {0.499f / 255.0f, 0}, {0.501f / 255.0f, 1},
                 {-3.0f, 0}, {7.0f, 255}};
    for (const auto& c : cases) {
        tex.SetPixel(0, 0, Color(c.in, c.in, c.in, c.in));
        EXPECT_EQ(tex.GetPixel32(0, 0), (Color32{c.byte, c.byte, c.byte, c.byte})) << c.in;
        // Reading returns the stored byte over 255, not the original input: 0.5 comes back as
        // 128/255, about 0.502.
        EXPECT_FLOAT_EQ(tex.GetPixel(0, 0).g, static_cast<float>(c.byte) / 255.0f);
    }
    // NaN fails every ordered comparison, so a plain clamp could let it through to the integer
    // conversion, which is undefined for it.
    EXPECT_EQ(Texture2D::ToByte(std::nanf("")), 0);
}

TEST(Texture2D, ConstructionFillsAndKeepsAtLeastOnePixel) {
    Texture2D tex(3, 2, Color(0, 1, 0, 1));
    // Four bytes per pixel, with no padding at the end of a row.
    EXPECT_EQ(tex.RawData().size(), 3u * 2u * 4u);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(tex.GetPixel32(x, y), (Color32{0, 255, 0, 255}));
    // Zero and negative sizes are raised to 1 on each side, so the texture still has a pixel to
    // read.
    Texture2D tiny(0, -4);
    EXPECT_EQ(tiny.Width(), 1);
    EXPECT_EQ(tiny.Height(), 1);
    // Rows run bottom first: byte 4 is pixel (1, 0).
    Texture2D raw(2, 2, std::vector<std::uint8_t>{0, 0, 0, 0, 9, 8, 7, 6});
    EXPECT_EQ(raw.GetPixel32(1, 0), (Color32{9, 8, 7, 6}));
    EXPECT_EQ(raw.GetPixel32(0, 1), (Color32{0, 0, 0, 0})) << "missing bytes read 0";
}

// --- the changed rectangle ---

struct Write {
    int x, y;
};
struct DirtyCase {
    const char* name;
    std::vector<Write> writes;
    // In unwrapped coordinates: the box may start below 0 or run past the far edge.
    PixelRect expected;
};

class TextureDirty : public ::testing::TestWithParam<DirtyCase> {};

TEST_P(TextureDirty, WrittenRectIsTheBoundingBoxOfTheWrappedPixels) {
    const DirtyCase& c = GetParam();
    Texture2D tex(16, 8);
    EXPECT_TRUE(tex.WrittenRect().Empty());
    for (const Write& w : c.writes) tex.SetPixel(w.x, w.y, Color::White());
    EXPECT_EQ(tex.WrittenRect(), c.expected) << c.name;
}

// Each pixel joins the box on whichever side keeps it small. On width 16, x = 14 is also -2, so
// with x = 1 the box runs from -2 to 1, 4 wide instead of 14. The box starts from the first pixel
// after wrapping, which is why (35, -1) gives (3, 7).
INSTANTIATE_TEST_SUITE_P(
    Cases, TextureDirty,
    ::testing::Values(DirtyCase{"one", {{3, 4}}, {3, 4, 1, 1}},
                      DirtyCase{"grows_each_way", {{5, 5}, {2, 6}, {9, 2}, {4, 6}}, {2, 2, 8, 5}},
                      DirtyCase{"repeat_inside", {{1, 1}, {3, 3}, {2, 2}, {1, 1}}, {1, 1, 3, 3}},
                      // Across an edge the box runs on past it, rather than spanning the texture.
                      DirtyCase{"stamp_across_left_edge", {{-1, 2}, {0, 2}, {1, 2}}, {15, 2, 3, 1}},
                      DirtyCase{"stamp_across_top_edge", {{4, 7}, {4, 8}, {5, 9}}, {4, 7, 2, 3}},
                      DirtyCase{"both_sides_of_the_texture", {{1, 1}, {14, 1}}, {-2, 1, 4, 1}},
                      DirtyCase{"far_outside", {{35, -1}}, {3, 7, 1, 1}}),
    [](const ::testing::TestParamInfo<DirtyCase>& p) { return std::string(p.param.name); });

TEST(Texture2D, ApplyHandsTheWrittenRectToTheDeviceOnce) {
    Texture2D tex(16, 8);
    // Versions are compared with this starting value, so the test does not depend on where
    // counting begins.
    const std::uint64_t v0 = tex.Version();
    tex.Apply();
    EXPECT_EQ(tex.Version(), v0) << "nothing written, nothing to upload";
    EXPECT_EQ(tex.TakeUploadRects().count, 0);

    tex.SetPixel(2, 3, Color::White());
    tex.SetPixel(4, 1, Color::White());
    EXPECT_TRUE(tex.PendingUploadRect().Empty()) << "writes wait for Apply";
    tex.Apply();
    EXPECT_EQ(tex.Version(), v0 + 1);
    EXPECT_TRUE(tex.WrittenRect().Empty());
    // Columns 2 to 4 and rows 1 to 3, the box around both writes.
    EXPECT_EQ(tex.PendingUploadRect(), (PixelRect{2, 1, 3, 3}));

    // A second Apply before the device takes the rect adds to it.
    tex.SetPixel(10, 6, Color::White());
    tex.Apply();
    EXPECT_EQ(tex.Version(), v0 + 2);
    const UploadRects taken = tex.TakeUploadRects();
    ASSERT_EQ(taken.count, 1);
    // The earlier box joined with pixel (10, 6): columns 2 to 10 and rows 1 to 6, hence 9 by 6.
    // Without the join, the first two writes would never reach the device.
    EXPECT_EQ(taken.rects[0], (PixelRect{2, 1, 9, 6}));
    EXPECT_TRUE(tex.PendingUploadRect().Empty());
    EXPECT_EQ(tex.TakeUploadRects().count, 0);

    // After the take, only new writes count.
    tex.SetPixel(7, 7, Color::White());
    tex.Apply();
    const UploadRects again = tex.TakeUploadRects();
    ASSERT_EQ(again.count, 1);
    // Had the take left the old box behind, this one would have stretched back to column 2.
    EXPECT_EQ(again.rects[0], (PixelRect{7, 7, 1, 1}));
}

TEST(Texture2D, AnUploadAcrossAnEdgeIsCutIntoTheRectanglesInside) {
    struct Case {
        PixelRect pending;
        std::vector<PixelRect> pieces;
    };
    // A box over one edge gives two pieces, over a corner four. In the third case columns -2 to 0
    // become 14 to 15 and 0, and rows 6 to 9 become 6 to 7 and 0 to 1. The order is checked as
    // well: by row part first, then by column part.
    const Case cases[] = {
        {{3, 2, 4, 3}, {{3, 2, 4, 3}}},
        {{14, 2, 4, 1}, {{14, 2, 2, 1}, {0, 2, 2, 1}}},
        {{-2, 6, 3, 4}, {{14, 6, 2, 2}, {0, 6, 1, 2}, {14, 0, 2, 2}, {0, 0, 1, 2}}},
        {{0, 0, 16, 8}, {{0, 0, 16, 8}}},
    };
    for (const Case& c : cases) {
        const UploadRects r = Texture2D::Split(c.pending, 16, 8);
        ASSERT_EQ(r.count, static_cast<int>(c.pieces.size()));
        for (int i = 0; i < r.count; ++i) EXPECT_EQ(r.rects[i], c.pieces[static_cast<std::size_t>(i)]) << i;
    }
    // Two stamps that meet across the edge are sent as two small rectangles, not a 16-wide band.
    Texture2D tex(16, 8);
    tex.SetPixel(15, 3, Color::White());
    tex.Apply();
    // Column 16 wraps to 0, but joined to the pending column 15 it extends the box to 15 and 16,
    // which the take then cuts at the edge.
    tex.SetPixel(16, 3, Color::White());
    tex.Apply();
    const UploadRects taken = tex.TakeUploadRects();
    ASSERT_EQ(taken.count, 2);
    EXPECT_EQ(taken.rects[0], (PixelRect{15, 3, 1, 1}));
    EXPECT_EQ(taken.rects[1], (PixelRect{0, 3, 1, 1}));
}

TEST(Texture2D, BulkWritesMarkTheWholeTexture) {
    const PixelRect whole{0, 0, 6, 4};
    Texture2D tex(6, 4);
    tex.Fill(Color::White());
    EXPECT_EQ(tex.WrittenRect(), whole);
    EXPECT_EQ(tex.GetPixel32(5, 3), (Color32{255, 255, 255, 255}));

    Texture2D b(6, 4);
    b.SetPixels(std::vector<Color>(24, Color(0, 0.5f, 0, 1)));
    EXPECT_EQ(b.WrittenRect(), whole);
    EXPECT_EQ(b.GetPixel32(3, 2).g, 128);

    Texture2D c(6, 4);
    // Only one byte changes, yet the whole texture is marked, because raw access does not report
    // which bytes were written.
    c.MutableRawData()[0] = 200;
    EXPECT_EQ(c.WrittenRect(), whole);
    EXPECT_EQ(c.GetPixel32(0, 0).r, 200);
}

// --- sampling and copies ---

TEST(Texture2D, BilinearSamplesBetweenTexelCentresAndWraps) {
    // Bottom row: black, white; top row: white, black.
    Texture2D tex(2, 2, Color::Black());
    tex.SetPixel(1, 0, Color::White());
    tex.SetPixel(0, 1, Color::White());
    // On a 2-wide texture the texel centres are at u = 0.25 and 0.75. At 0.375 the sample is a
    // quarter of the way from black to white, so 0.25; at (0.5, 0.5) all four texels weigh the
    // same, so 0.5.
    const struct {
        float u, v, expected;
    } cases[] = {
        {0.25f, 0.25f, 0.0f},
        {0.75f, 0.25f, 1.0f},
        {0.25f, 0.75f, 1.0f},
        {0.5f, 0.25f, 0.5f},
        {0.375f, 0.25f, 0.25f},
        {0.5f, 0.5f, 0.5f},
        {0.0f, 0.25f, 0.5f},   // halfway to the wrapped
                               // neighbour on the left
        {1.25f, 0.25f, 0.0f},  // one whole texture further along is the same place
        {-0.75f, 0.75f, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(tex.GetPixelBilinear(c.u, c.v).r, c.expected, 1e-5f) << c.u << "," << c.v;
}

TEST(Texture2D, CloneIsIndependent) {
    Texture2D tex(4, 4, Color::Black());
    tex.name = "mask";
    tex.SetPixel(1, 1, Color::White());
    auto copy = tex.Clone();
    EXPECT_EQ(copy->name, "mask");
    EXPECT_EQ(copy->RawData(), tex.RawData());
    // Writes are tried in both directions, since shared storage would show up in either texture.
    copy->SetPixel(2, 2, Color::White());
    EXPECT_EQ(tex.GetPixel32(2, 2), (Color32{0, 0, 0, 255}));
    tex.SetPixel(3, 3, Color::White());
    EXPECT_EQ(copy->GetPixel32(3, 3), (Color32{0, 0, 0, 255}));
}

// A gradient: red grows by 10 per column, green by 20 per row, so each axis can be checked alone.
std::shared_ptr<Texture2D> Gradient(int w, int h) {
    auto tex = std::make_shared<Texture2D>(w, h);
    // The casts wrap above 255, so the steps hold only up to 26 columns and 13 rows; the sizes
    // used here stay well below that.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            tex->SetPixel32(x, y,
                            {static_cast<std::uint8_t>(10 * x), static_cast<std::uint8_t>(20 * y), 7, 255});
    return tex;
}

struct RescaleCase {
    const char* name;
    int fromW, fromH, toW, toH;
    // Needs toW entries, and green toH, because the test indexes them without a check.
    std::vector<int> red;    // expected red along the bottom row
    std::vector<int> green;  // expected green up the first column
};

class TextureRescale : public ::testing::TestWithParam<RescaleCase> {};

TEST_P(TextureRescale, SamplesTheSourceAtTargetPixelCentres) {
    const RescaleCase& c = GetParam();
    auto src = Gradient(c.fromW, c.fromH);
    auto out = src->Rescaled(c.toW, c.toH);
    ASSERT_EQ(out->Width(), c.toW);
    ASSERT_EQ(out->Height(), c.toH);
    for (int x = 0; x < c.toW; ++x)
        EXPECT_EQ(out->GetPixel32(x, 0).r, c.red[static_cast<std::size_t>(x)]) << c.name << " x=" << x;
    for (int y = 0; y < c.toH; ++y)
        EXPECT_EQ(out->GetPixel32(0, y).g, c.green[static_cast<std::size_t>(y)]) << c.name << " y=" << y;
    // Blue and alpha are constant in the source, so any drift here would come from weights that do
    // not add up to 1.
    for (int y = 0; y < c.toH; ++y)
        for (int x = 0; x < c.toW; ++x) {
            EXPECT_EQ(out->GetPixel32(x, y).b, 7);
            EXPECT_EQ(out->GetPixel32(x, y).a, 255);
        }
}

// Target pixel x samples the source at (x + 0.5) * from / to - 0.5. Halving puts x = 0 at 0.5,
// between red 0 and 10, so 5. Doubling puts x = 1 at 0.25, so 2.5, which rounds to 3. There x = 0
// falls at -0.25 and clamps to 0; wrapping would mix in the last column's 30 and give 8.
INSTANTIATE_TEST_SUITE_P(Cases, TextureRescale,
                         ::testing::Values(
                             // Halving: each target centre falls between two source texels.
                             RescaleCase{"halve", 8, 4, 4, 2, {5, 25, 45, 65}, {10, 50}},
                             // Doubling: centres at a quarter texel; the edges clamp rather than wrap.
                             RescaleCase{"double", 4, 2, 8, 4, {0, 3, 8, 13, 18, 23, 28, 30}, {0, 5, 15, 20}},
                             RescaleCase{"same_size", 4, 3, 4, 3, {0, 10, 20, 30}, {0, 20, 40}},
                             RescaleCase{"brush_to_one_pixel", 4, 4, 1, 1, {15}, {30}},
                             RescaleCase{"stretch_one_axis", 2, 2, 6, 2, {0, 0, 3, 7, 10, 10}, {0, 20}}),
                         [](const ::testing::TestParamInfo<RescaleCase>& p) {
                             return std::string(p.param.name);
                         });

TEST(Texture2D, RescaleLeavesTheSourceAlone) {
    auto src = Gradient(8, 8);
    // auto drops any reference, so this is a copy of the bytes and not a view that would change
    // along with the source.
    const auto before = src->RawData();
    auto out = src->Rescaled(3, 3);
    EXPECT_EQ(src->RawData(), before);
    EXPECT_TRUE(src->WrittenRect() ==
                (PixelRect{0, 0, 8, 8}));  // from building the gradient, not the rescale
    EXPECT_NE(out.get(), src.get());
}

}  // namespace
