// The mask-painting cleaner: stamp spacing, multiplicative painting with exact counters, stamps
// across the mask's edges, brush scaling, the cleaning event, and masks or brushes that are missing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/random.h"
#include "engine/render/content_types.h"
#include "game/dirt/dirt_fixture.h"
#include "game/dirt/texture_cleaner.h"
#include "game/dirt/texture_cleaner_data.h"
#include "game/game_types.h"

using dirt_test::Green;
using engine::Color;
using engine::Ray;
using engine::Texture2D;
using engine::Vector3;

namespace {

// The quad from Painter and the cleaner's LayerMask both use this layer, so the rays can hit. As a
// mask it is bit 8, that is 256, the number the content test at the end writes as _layerMask.
constexpr int kLayer = 8;
using Brushes = std::vector<std::shared_ptr<Texture2D>>;

/// A square mask of `size` pixels on a quad of the same size in world units, so that a ray
/// through pixel (px, py) is easy to aim.
struct Painter {
    // The tuning is published here, ahead of Build, because the brush size the cleaner scales to
    // comes from it. A mask passed in should be `size` pixels square, or At aims at the wrong
    // pixels.
    explicit Painter(int brushSize, int size = 64, std::shared_ptr<Texture2D> mask = nullptr) : size_(size) {
        tuning = dirt_test::PublishTuning("{\"_brushSize\": " + std::to_string(brushSize) + "}");
        dirt_test::MakeQuad(tw, static_cast<float>(size), kLayer);
        // Without a mask every pixel holds full dirt (green 1), so the total is the pixel count:
        // 4096 for the default 64 x 64.
        base = mask ? std::move(mask) : Green(size, size, 1.0f);
        material = std::make_shared<engine::Material>("DirtMask");
    }
    // Kept apart from the constructor so that a test can replace base or material, for example
    // with null, before the cleaner reads them.
    void Build(const Brushes& brushes) {
        cleaner =
            std::make_unique<TextureCleaner>(base, brushes, material, engine::LayerMask::FromLayer(kLayer));
    }
    /// A ray along +Z through the centre of mask pixel (px, py).
    Ray At(int px, int py) const {
        // The quad is centred on the origin with one unit per pixel. Pixel 20 of 64 is aimed at 20
        // + 0.5 - 32 = -11.5; the added half keeps the hit at the pixel's centre, away from the
        // border where rounding could pick a neighbour.
        const float half = static_cast<float>(size_) * 0.5f;
        return Ray(
            Vector3(static_cast<float>(px) + 0.5f - half, static_cast<float>(py) + 0.5f - half, -10.0f),
            Vector3(0, 0, 1));
    }
    // The quad reaches only size / 2 units from the origin, 32 by default, so a ray at 1000 passes
    // it by.
    Ray Miss() const { return Ray(Vector3(1000, 1000, -10), Vector3(0, 0, 1)); }
    std::uint8_t G(int x, int y) const { return cleaner->WorkingMask()->GetPixel32(x, y).g; }
    // Walks the raw bytes four per pixel and tests the second one, green. Only pixels at exactly 0
    // count, so the figure is of use with clearing brushes; a half brush leaves 128 and adds
    // nothing.
    int ClearPixels() const {
        int n = 0;
        for (const std::uint8_t *p = cleaner->WorkingMask()->RawData().data(),
                                *end = p + cleaner->WorkingMask()->RawData().size();
             p < end; p += 4)
            n += p[1] == 0 ? 1 : 0;
        return n;
    }

    // Declared first so that it is destroyed last: members go in reverse order, and the cleaner,
    // material and masks are released while the world still exists.
    engine::testing::TestWorld tw;
    std::shared_ptr<MainData> tuning;
    std::shared_ptr<Texture2D> base;
    std::shared_ptr<engine::Material> material;
    std::unique_ptr<TextureCleaner> cleaner;

private:
    // Side of the mask in pixels and of the quad in world units. At relies on the two being equal.
    int size_;
};

// --- spacing --------------------------------------------------------------------------------

struct Hit {
    // The hits of one case run in order on one cleaner, so each is measured from the last one that
    // painted.
    int px, py;
    bool paints;
};
struct SpacingCase {
    const char* name;
    std::vector<Hit> hits;
};
// GoogleTest finds this overload by argument-dependent lookup and shows the case's name in its
// output in place of the raw bytes of the struct.
void PrintTo(const SpacingCase& c, std::ostream* os) {
    *os << c.name;
}

// Distance is |dx| + |dy|, and the last stamp starts out as (0, 0), so (3, 3) is 6 away and (4, 3)
// is 7. In the fourth case (25, 21) is 6 from (20, 20) and is skipped; (27, 20) is then 7 from
// (20, 20) but only 3 from the skipped hit, so it paints only if the skip left the position alone.
const SpacingCase kSpacing[] = {
    {"a first hit 6 from the origin paints nothing", {{3, 3, false}}},
    {"a first hit 7 from the origin paints", {{4, 3, true}}},
    {"6 from the last stamp paints nothing, 7 paints", {{20, 20, true}, {23, 23, false}, {24, 23, true}}},
    {"a hit that paints nothing leaves the last stamp where it was",
     {{20, 20, true}, {25, 21, false}, {27, 20, true}}},
    {"distance counts both ways",
     {{30, 30, true}, {24, 30, false}, {23, 30, true}, {23, 24, false}, {23, 23, true}}},
};

class StampSpacing : public ::testing::TestWithParam<SpacingCase> {};

// Counters and clear pixels are noted before each hit and compared afterwards. The brush clears
// completely, and any two stamps in the table are far enough apart that the later one still
// uncovers dirt, so a painting hit must raise both figures.
TEST_P(StampSpacing, NeedsSevenMaskPixelsManhattanFromTheLastStamp) {
    Painter p(8);
    p.Build({Green(8, 8, 0.0f)});
    TextureCleaner& c = *p.cleaner;
    // Follows the cleaner's own position by hand: it starts at the origin and moves only on hits
    // that paint.
    TextureCleaner::PixelPosition last{0, 0};
    for (const Hit& h : GetParam().hits) {
        const float cleaned = c.DirtCleaned, amount = c.DirtAmount;
        const int clear = p.ClearPixels();
        c.Clean(p.At(h.px, h.py));
        SCOPED_TRACE(std::to_string(h.px) + "," + std::to_string(h.py));
        if (h.paints) {
            last = {h.px, h.py};
            EXPECT_GT(c.DirtCleaned, cleaned);
            EXPECT_GT(p.ClearPixels(), clear);
        } else {
            // Exact comparison is right here, since a skipped hit must not touch the counters at
            // all, not even by a rounding step.
            EXPECT_EQ(c.DirtCleaned, cleaned);
            EXPECT_EQ(c.DirtAmount, amount);
            EXPECT_EQ(p.ClearPixels(), clear);
        }
        EXPECT_EQ(c.lastPaintPixelPosition.x, last.x);
        EXPECT_EQ(c.lastPaintPixelPosition.y, last.y);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StampSpacing, ::testing::ValuesIn(kSpacing));

// --- painting and counters ------------------------------------------------------------------

struct PaintCase {
    const char* name;
    std::uint8_t brush;  // green of every brush pixel
    int stamps;          // on the same spot
    std::uint8_t after;  // green of the stamped pixels afterwards
};
void PrintTo(const PaintCase& c, std::ostream* os) {
    *os << c.name;
}

// Each stamp multiplies the green and rounds it to a byte. For brush 128: 255 becomes 128, then
// 128 * 128 / 255 = 64.25 becomes 64, then 32.1 becomes 32. For brush 64: 64, then 64 * 64 / 255 =
// 16.06 becomes 16.
const PaintCase kPaint[] = {
    {"a 0 brush clears at once", 0, 1, 0}, {"a 1 brush leaves the dirt", 255, 2, 255},
    {"a half brush halves", 128, 1, 128},  {"twice halves twice", 128, 2, 64},
    {"three times", 128, 3, 32},           {"a quarter brush", 64, 1, 64},
    {"a quarter brush twice", 64, 2, 16},
};

class Painting : public ::testing::TestWithParam<PaintCase> {};

// Recomputes by hand what the stamps should remove and compares it with the mask and with both
// counters, as amounts and as percentages.
TEST_P(Painting, MultipliesTheDirtAndCountsExactlyWhatWasRemoved) {
    const PaintCase& c = GetParam();
    Painter p(8);
    p.Build({std::make_shared<Texture2D>(8, 8, Color::FromBytes(0, c.brush, 0))});
    TextureCleaner& t = *p.cleaner;
    ASSERT_EQ(t.TotalDirt, 64.0f * 64.0f);

    // Alternate with a far spot so every stamp on (20, 20) is spaced from the previous one.
    const float b = static_cast<float>(c.brush) / 255.0f;
    double expectedRemoved = 0;  // from the pixels on the 20,20 spot, and the same on 40,40
    float g = 1.0f;
    for (int k = 0; k < c.stamps; ++k) {
        // Two spots of 64 pixels each lose g - b * g. The loss is taken from the unrounded
        // product, while the next line carries on from the byte actually stored. With brush 128
        // the first round removes 128 * (1 - 128/255) = 63.75 and the second about 32.
        expectedRemoved += 2.0 * 64.0 * static_cast<double>(g - b * g);
        g = static_cast<float>(Texture2D::ToByte(b * g)) / 255.0f;
        t.Clean(p.At(20, 20));
        t.Clean(p.At(40, 40));
    }
    // An 8 x 8 stamp on 20 covers 16 to 23 both ways; the pixels diagonally outside, (15, 15) and
    // (24, 24), must keep their dirt.
    for (int x = 16; x < 24; ++x)
        for (int y = 16; y < 24; ++y) ASSERT_EQ(p.G(x, y), c.after) << x << "," << y;
    EXPECT_EQ(p.G(15, 15), 255);
    EXPECT_EQ(p.G(24, 24), 255);
    EXPECT_NEAR(t.DirtCleaned, expectedRemoved, 1e-3);
    // Whatever leaves one counter enters the other, so their sum stays at the total apart from
    // float rounding.
    EXPECT_NEAR(t.DirtAmount + t.DirtCleaned, t.TotalDirt, 1e-2);
    EXPECT_NEAR(t.GetDirtCleaned(), expectedRemoved / 4096.0 * 100.0, 1e-4);
    EXPECT_NEAR(t.GetDirtAmount(), 100.0 - expectedRemoved / 4096.0 * 100.0, 1e-4);
    // Stamped pixels are written as pure green.
    const engine::Color32 px = p.cleaner->WorkingMask()->GetPixel32(20, 20);
    EXPECT_EQ(px.r, 0);
    EXPECT_EQ(px.b, 0);
    EXPECT_EQ(px.a, 255);
}

INSTANTIATE_TEST_SUITE_P(Cases, Painting, ::testing::ValuesIn(kPaint));

// All the amounts are whole numbers that a float holds exactly, so the counters can be compared
// without a tolerance. 64 of 4096 pixels is 1.5625 percent.
TEST(TextureCleaner, AZeroBrushOnFullDirtMovesWholePixelsBetweenTheCounters) {
    Painter p(8);
    p.Build({Green(8, 8, 0.0f)});
    TextureCleaner& t = *p.cleaner;
    t.Clean(p.At(20, 20));
    EXPECT_EQ(t.DirtCleaned, 64.0f);
    EXPECT_EQ(t.DirtAmount, 4096.0f - 64.0f);
    EXPECT_FLOAT_EQ(t.GetDirtCleaned(), 1.5625f);
    EXPECT_FLOAT_EQ(t.GetDirtAmount(), 98.4375f);
}

TEST(TextureCleaner, TheStampIsCentredOnTheHitOnePixelLowForEvenBrushes) {
    struct Case {
        // The first column is the hit minus half the size in integer division: 32 - 4 = 28 for 8,
        // 32 - 3 = 29 for 7, 32 - 15 = 17 for 31. Odd sizes are therefore centred, while 8 reaches
        // four pixels down and three up.
        int brushSize, lo, hi;  // cleared columns and rows around the hit at 32
    };
    for (const Case& c : {Case{8, 28, 35}, Case{7, 29, 35}, Case{31, 17, 47}}) {
        Painter p(c.brushSize);
        p.Build({Green(64, 64, 0.0f)});
        p.cleaner->Clean(p.At(32, 32));
        SCOPED_TRACE(c.brushSize);
        EXPECT_EQ(p.G(c.lo, c.lo), 0);
        EXPECT_EQ(p.G(c.hi, c.hi), 0);
        EXPECT_EQ(p.G(c.lo - 1, 32), 255);
        EXPECT_EQ(p.G(c.hi + 1, 32), 255);
        EXPECT_EQ(p.G(32, c.lo - 1), 255);
        EXPECT_EQ(p.G(32, c.hi + 1), 255);
        // The corner and border probes alone would miss a hole inside the stamp; the count of 64,
        // 49 or 961 pixels shows that the square is solid.
        EXPECT_EQ(p.ClearPixels(), c.brushSize * c.brushSize);
    }
}

TEST(TextureCleaner, OnlyTheStampedRectangleIsUploaded) {
    Painter p(8);
    p.Build({Green(8, 8, 0.0f)});
    Texture2D& mask = *p.cleaner->WorkingMask();
    // Taking the pending rectangles empties the list, so that what is pending later comes from the
    // stamp alone.
    mask.TakeUploadRects();  // the first, whole upload
    const std::uint64_t version = mask.Version();
    p.cleaner->Clean(p.At(32, 40));
    // The stamp starts four below the hit on both axes: 32 - 4 = 28 and 40 - 4 = 36.
    EXPECT_EQ(mask.PendingUploadRect(), (engine::PixelRect{28, 36, 8, 8}));
    EXPECT_TRUE(mask.WrittenRect().Empty());  // applied once, nothing left over
    // One step of the version means that the whole stamp was applied once, not once per pixel or
    // row.
    EXPECT_EQ(mask.Version(), version + 1);
}

// --- wrapping -------------------------------------------------------------------------------

struct WrapCase {
    const char* name;
    int px, py;
    // Probes on both sides of each border of the stamp: the first list must be 0 and the second
    // still 255.
    std::vector<std::pair<int, int>> cleared, kept;
    int pieces;  // the rectangles the upload is cut into at the edges
};
void PrintTo(const WrapCase& c, std::ostream* os) {
    *os << c.name;
}

// A hit on 63 covers 59 to 66, which wraps to 59..63 and 0..2; on both axes that makes four
// pieces. A hit on column 0 covers -4 to 3, so 60..63 and 0..3, in two pieces. A hit on row 1
// covers -3 to 4, so 61..63 and 0..4.
const WrapCase kWrap[] = {
    {"across the top-right corner",
     63,
     63,
     {{0, 0}, {2, 2}, {59, 59}, {63, 0}, {0, 63}, {2, 59}},
     {{3, 3}, {58, 58}, {3, 0}, {0, 58}},
     4},
    {"across the left edge",
     0,
     32,
     {{60, 28}, {63, 35}, {0, 32}, {3, 35}},
     {{59, 32}, {4, 32}, {0, 27}, {0, 36}},
     2},
    {"across the bottom edge", 32, 1, {{28, 0}, {35, 61}, {32, 4}}, {{32, 5}, {32, 60}, {27, 0}}, 2},
};

class WrapAround : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapAround, StampsCrossTheEdgeOntoTheOppositeSideAndCountOnce) {
    const WrapCase& c = GetParam();
    Painter p(8);
    p.Build({Green(8, 8, 0.0f)});
    p.cleaner->WorkingMask()->TakeUploadRects();
    p.cleaner->Clean(p.At(c.px, c.py));
    for (auto [x, y] : c.cleared) EXPECT_EQ(p.G(x, y), 0) << x << "," << y;
    for (auto [x, y] : c.kept) EXPECT_EQ(p.G(x, y), 255) << x << "," << y;
    // Exactly 64 pixels are clear, so none was lost at the edge and none was met twice.
    EXPECT_EQ(p.ClearPixels(), 64);
    EXPECT_EQ(p.cleaner->DirtCleaned, 64.0f);
    // Only the stamp's own 8 x 8 pixels are sent, in pieces cut at the edges.
    const engine::UploadRects upload = p.cleaner->WorkingMask()->TakeUploadRects();
    EXPECT_EQ(upload.count, c.pieces);
    int area = 0;
    for (int i = 0; i < upload.count; ++i) area += upload.rects[i].width * upload.rects[i].height;
    // The pieces must add up to the stamp's own area. One rectangle around both sides of the mask
    // would be far larger.
    EXPECT_EQ(area, 64);
}

INSTANTIATE_TEST_SUITE_P(Cases, WrapAround, ::testing::ValuesIn(kWrap));

TEST(TextureCleaner, AStampLargerThanTheMaskMeetsWrappedPixelsAgainAndStaysConsistent) {
    // A 20x20 brush on a 16x16 mask: some pixels are stamped twice in one stamp.
    Painter p(32, 16);
    // With brush size 32 the brush is not rescaled and stays 20 x 20. Its 400 pixels wrap onto 256
    // mask pixels, so four columns and four rows are met again, and each later meeting has to
    // start from the value the earlier one left.
    p.Build({std::make_shared<Texture2D>(20, 20, Color::FromBytes(0, 128, 0))});
    p.cleaner->Clean(p.At(8, 8));
    TextureCleaner& t = *p.cleaner;
    EXPECT_NEAR(t.DirtAmount + t.DirtCleaned, t.TotalDirt, 1e-2);  // float rounding only
    double fresh = 0;
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y) fresh += p.G(x, y) / 255.0;
    // The counters use unrounded products while the mask stores bytes, so they may drift apart by
    // half a byte step per write. The bound allows two such halves for each of the 256 pixels,
    // about 1.0 in all.
    EXPECT_NEAR(t.DirtAmount, fresh, 16 * 16 * 0.5 / 255.0 * 2);  // within the 8-bit rounding
}

// --- brushes --------------------------------------------------------------------------------

struct RescaleCase {
    int brushSize;
    int brushWidth, brushHeight;
    int width, height;  // what the cleaner stamps with
    // True where the cleaner must keep the very texture it was given, compared by pointer, rather
    // than make a scaled copy.
    bool sameTexture;
};
void PrintTo(const RescaleCase& c, std::ostream* os) {
    *os << "BrushSize " << c.brushSize << ", " << c.brushWidth << "x" << c.brushHeight;
}

// The switch lies between 31 and 32: below it brushes are scaled to a square, from it on they keep
// their own size. 16 x 4 becomes 8 x 8, so the proportions are not kept, and an 8 x 8 brush grows
// when the size is 16.
const RescaleCase kRescale[] = {
    {8, 64, 64, 8, 8, false},    {31, 64, 64, 31, 31, false}, {32, 64, 64, 64, 64, true},
    {100, 64, 64, 64, 64, true}, {8, 16, 4, 8, 8, false},     {1, 64, 64, 1, 1, false},
    {16, 8, 8, 16, 16, false},
};

class BrushRescale : public ::testing::TestWithParam<RescaleCase> {};

// Two brushes of different green go in, so that a swapped order would show as well as a wrong
// size.
TEST_P(BrushRescale, BelowThirtyTwoEveryBrushBecomesABrushSizeSquare) {
    const RescaleCase& c = GetParam();
    Painter p(c.brushSize);
    auto a = Green(c.brushWidth, c.brushHeight, 0.0f);
    auto b = Green(c.brushWidth, c.brushHeight, 0.5f);
    p.Build({a, b});
    const Brushes& used = p.cleaner->Brushes();
    ASSERT_EQ(used.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(used[i]->Width(), c.width);
        EXPECT_EQ(used[i]->Height(), c.height);
    }
    EXPECT_EQ(used[0] == a, c.sameTexture);
    EXPECT_EQ(used[1] == b, c.sameTexture);
    // Order is kept, and the scaled copies keep their values.
    EXPECT_EQ(used[0]->GetPixel32(0, 0).g, 0);
    // Green 0.5 is 127.5 in bytes and is stored as 128; scaling an even colour must not change it.
    EXPECT_EQ(used[1]->GetPixel32(0, 0).g, 128);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrushRescale, ::testing::ValuesIn(kRescale));

TEST(TextureCleaner, WithoutTuningDataBrushesAreScaledToEight) {
    // A world without PublishTuning, so the cleaner has no tuning to read and must fall back to 8.
    engine::testing::TestWorld tw;
    TextureCleaner t(Green(16, 16, 1.0f), {Green(64, 64, 0.0f)}, nullptr, engine::LayerMask::Everything());
    EXPECT_EQ(t.Brushes()[0]->Width(), 8);
}

TEST(TextureCleaner, AtBrushSizeThirtyTwoAFullSizeClearingBrushCleansTheWholeMask) {
    Painter p(32);
    p.Build({Green(64, 64, 0.0f)});
    // The unscaled 64 x 64 brush starts at 32 - 32 = 0 and so covers the mask exactly, without
    // wrapping.
    p.cleaner->Clean(p.At(32, 32));
    EXPECT_EQ(p.cleaner->GetDirtCleaned(), 100.0f);
    EXPECT_EQ(p.cleaner->GetDirtAmount(), 0.0f);
    EXPECT_EQ(p.ClearPixels(), 64 * 64);
}

TEST(TextureCleaner, EveryHitDrawsOneBrushAndAMissDrawsNone) {
    Painter p(8);
    auto clearing = Green(8, 8, 0.0f);
    auto keeping = Green(8, 8, 1.0f);
    p.Build({clearing, keeping});
    TextureCleaner& t = *p.cleaner;

    // A miss and a hit too close to paint: exactly one draw between them.
    engine::Random::Seed(11);
    // The number of draws is read off the random sequence: after both calls the next value must
    // equal the one that follows a single Range(0, 2) from the same seed. (2, 2) is only 4 from
    // the origin, so that hit draws a brush and still paints nothing.
    t.Clean(p.Miss());
    t.Clean(p.At(2, 2));
    const std::uint32_t after = engine::Random::NextUInt();
    engine::Random::Seed(11);
    engine::Random::Range(0, 2);
    EXPECT_EQ(engine::Random::NextUInt(), after);
    EXPECT_EQ(t.DirtCleaned, 0.0f);

    // The drawn brush is the one stamped: over many seeds both brushes are seen.
    int cleared = 0, kept = 0;
    for (int k = 0; k < 16; ++k) {
        const auto seed = static_cast<std::uint64_t>(k + 1);
        // Spots lie 8 apart in rows of six, so the 8 x 8 stamps do not overlap and each is past
        // the spacing of 7.
        const int x = 8 + 8 * (k % 6), y = 16 + 8 * (k / 6);  // a fresh spot every time
        // Seeded twice with the same value: the first draw tells which brush is due, and the
        // second seeding lets Clean repeat that draw.
        engine::Random::Seed(seed);
        const bool expectClearing = engine::Random::Range(0, 2) == 0;
        engine::Random::Seed(seed);
        t.Clean(p.At(x, y));
        EXPECT_EQ(p.G(x, y) == 0, expectClearing) << "seed " << seed;
        (expectClearing ? cleared : kept)++;
    }
    // Guards the loop itself: if the 16 seeds all chose one brush, the comparison above would show
    // little.
    EXPECT_GT(cleared, 0);
    EXPECT_GT(kept, 0);
}

TEST(TextureCleaner, ABaseMaskIsNeverWrittenAndTheMaterialShowsTheWorkingCopy) {
    Painter p(8);
    p.Build({Green(8, 8, 0.0f)});
    const auto& working = p.cleaner->WorkingMask();
    ASSERT_NE(working, p.base);
    EXPECT_EQ(p.material->GetTexture("Mask"), working);
    EXPECT_EQ(working->Width(), 64);
    EXPECT_EQ(working->Height(), 64);
    p.cleaner->Clean(p.At(20, 20));
    EXPECT_EQ(p.G(20, 20), 0);
    EXPECT_EQ(p.base->GetPixel32(20, 20).g, 255);

    // Two cleaners from one base never share pixels.
    TextureCleaner other(p.base, {Green(8, 8, 0.0f)}, p.material, engine::LayerMask::FromLayer(kLayer));
    EXPECT_EQ(other.WorkingMask()->GetPixel32(20, 20).g, 255);
    EXPECT_EQ(other.TotalDirt, 4096.0f);
}

TEST(TextureCleaner, TotalDirtSumsTheGreenChannelOfTheBaseMask) {
    auto mask = Green(4, 2, 0.0f);
    mask->SetPixel32(0, 0, {200, 255, 0, 255});
    // Red, blue and alpha are varied on purpose, with alpha 0 here, to show that green alone
    // counts: 255, 51 and 102 give 1 + 0.2 + 0.4 = 1.6.
    mask->SetPixel32(3, 1, {0, 51, 255, 0});
    mask->SetPixel32(2, 0, {0, 102, 0, 255});
    TextureCleaner t(mask, {Green(1, 1, 0.0f)}, nullptr, engine::LayerMask::Everything());
    EXPECT_FLOAT_EQ(t.TotalDirt, 1.0f + 0.2f + 0.4f);
    EXPECT_EQ(t.DirtAmount, t.TotalDirt);
    EXPECT_EQ(t.DirtCleaned, 0.0f);

    // Bit for bit the sum of the pixels' green values taken column by column, on an odd-sized
    // mask of varied greens (what the progress shares are measured against).
    auto varied = Green(37, 23, 0.0f);
    // Float addition depends on its order, so this sum must run column by column in float, like
    // the loops below, for the exact comparison to hold.
    float expected = 0.0f;
    for (int x = 0; x < 37; ++x)
        for (int y = 0; y < 23; ++y) {
            varied->SetPixel32(x, y, {7, static_cast<std::uint8_t>((x * 31 + y * 17) % 256), 9, 255});
            expected += varied->GetPixel(x, y).g;
        }
    TextureCleaner v(varied, {Green(1, 1, 0.0f)}, nullptr, engine::LayerMask::Everything());
    EXPECT_EQ(v.TotalDirt, expected);
    TextureCleaner same(varied, {Green(1, 1, 0.0f)}, nullptr, engine::LayerMask::Everything());
    EXPECT_EQ(same.TotalDirt, expected) << "a second cleaner on the unchanged mask";

    // A mask written between two cleaners is counted anew, applied or not.
    varied->SetPixel32(5, 5, {0, 0, 0, 0});
    // The pixel at (5, 5) held (155 + 85) % 256 = 240, so clearing it lowers the sum by 240 / 255.
    // The result needs a tolerance because subtracting is not the same rounding as summing anew.
    const float lower = expected - (static_cast<float>((5 * 31 + 5 * 17) % 256) / 255.0f);
    TextureCleaner written(varied, {Green(1, 1, 0.0f)}, nullptr, engine::LayerMask::Everything());
    EXPECT_NEAR(written.TotalDirt, lower, 1e-3f);
    varied->Apply();
    // Written after one Apply and followed by another, so a total remembered from before either
    // change would show. (6, 6) held 288 % 256 = 32.
    varied->SetPixel32(6, 6, {0, 0, 0, 0});
    varied->Apply();
    TextureCleaner applied(varied, {Green(1, 1, 0.0f)}, nullptr, engine::LayerMask::Everything());
    EXPECT_NEAR(applied.TotalDirt, lower - static_cast<float>((6 * 31 + 6 * 17) % 256) / 255.0f, 1e-3f);
}

// --- the cleaning event and the clamps ------------------------------------------------------

TEST(TextureCleaner, OnCleaningIsRaisedAfterAStampThatLeavesOnePercentOrMore) {
    struct Case {
        int keptPixels;  // of a 16x16 mask (256 dirt): 3 leave 1.17 %, 2 leave 0.78 %
        bool raised;
    };
    for (const Case& c : {Case{3, true}, Case{2, false}}) {
        Painter p(32, 16);
        auto brush = Green(16, 16, 0.0f);
        // The first pixels of row 0 get green 255 and so keep their dirt; the rest of the brush
        // clears.
        for (int i = 0; i < c.keptPixels; ++i) brush->SetPixel32(i, 0, {0, 255, 0, 255});
        p.Build({brush});
        int raised = 0;
        p.cleaner->OnCleaning.Add([&] { ++raised; });
        p.cleaner->Clean(p.At(8, 8));  // the brush covers the mask exactly
        SCOPED_TRACE(c.keptPixels);
        EXPECT_EQ(p.cleaner->DirtAmount, static_cast<float>(c.keptPixels));
        EXPECT_EQ(raised, c.raised ? 1 : 0);
        // Below 1 percent stamps still paint and count; they raise nothing.
        p.cleaner->Clean(p.At(0, 0));  // wraps: the brush's clearing pixels land on the kept ones
        EXPECT_EQ(p.cleaner->DirtAmount, 0.0f);
        EXPECT_EQ(p.cleaner->DirtCleaned, 256.0f);
        EXPECT_EQ(raised, c.raised ? 1 : 0);
    }
}

TEST(TextureCleaner, AStampOverCleanPixelsRemovesNothingAndStillRaisesTheEvent) {
    Painter p(8);
    p.Build({Green(8, 8, 0.0f)});
    int raised = 0;
    p.cleaner->OnCleaning.Add([&] { ++raised; });
    p.cleaner->Clean(p.At(20, 20));
    p.cleaner->Clean(p.At(40, 40));
    const float cleaned = p.cleaner->DirtCleaned, amount = p.cleaner->DirtAmount;
    // 40 pixels from the previous stamp, so it passes the spacing. It finds no dirt, yet it still
    // moves the last position and raises the event, since 3968 of 4096 is left.
    p.cleaner->Clean(p.At(20, 20));
    EXPECT_EQ(p.cleaner->DirtCleaned, cleaned);
    EXPECT_EQ(p.cleaner->DirtAmount, amount);
    EXPECT_EQ(p.cleaner->lastPaintPixelPosition.x, 20);
    EXPECT_EQ(raised, 3);
}

TEST(TextureCleaner, NoHitPaintsNothingAndRaisesNothing) {
    Painter p(8);
    p.Build({Green(8, 8, 0.0f)});
    int raised = 0;
    p.cleaner->OnCleaning.Add([&] { ++raised; });
    p.cleaner->Clean(p.Miss());
    // Another layer: not in the cleaner's mask.
    dirt_test::MakeQuad(p.tw, 64, kLayer + 1, "Other")->transform().SetPosition(Vector3(0, 0, -1));
    p.cleaner->Clean(p.At(20, 20));
    EXPECT_EQ(raised, 1);  // the second ray passed the other layer and hit the quad
    p.cleaner->Clean(p.Miss());
    EXPECT_EQ(raised, 1);
}

TEST(TextureCleaner, PercentagesStayWithinZeroAndAHundred) {
    Painter p(8);
    p.Build({Green(8, 8, 0.0f)});
    TextureCleaner& t = *p.cleaner;
    // Sets the public counters by hand to values just past both ends, which checks the clamping
    // without needing real rounding drift.
    t.DirtCleaned = t.TotalDirt * 1.01f;
    t.DirtAmount = -0.5f;
    EXPECT_EQ(t.GetDirtCleaned(), 100.0f);
    EXPECT_EQ(t.GetDirtAmount(), 0.0f);
    t.DirtCleaned = -1.0f;
    t.DirtAmount = t.TotalDirt + 1.0f;
    EXPECT_EQ(t.GetDirtCleaned(), 0.0f);
    EXPECT_EQ(t.GetDirtAmount(), 100.0f);
}

// --- mended faults --------------------------------------------------------------------------

TEST(TextureCleaner, WithoutABrushAClearingBrushSizeSquareIsUsed) {
    // An empty list and a list holding only null must end the same way: one clearing brush of the
    // tuned size and one line in the log.
    for (const Brushes& given : {Brushes{}, Brushes{nullptr}}) {
        Painter p(8);
        p.Build(given);
        ASSERT_EQ(p.cleaner->Brushes().size(), 1u);
        EXPECT_EQ(p.cleaner->Brushes()[0]->Width(), 8);
        EXPECT_EQ(p.tw.log().Count("TextureCleaner: no brush given"), 1);
        p.cleaner->Clean(p.At(20, 20));
        EXPECT_EQ(p.cleaner->DirtCleaned, 64.0f);
    }
}

TEST(TextureCleaner, AMaskWithoutDirtCountsAsCleanWithoutDividingByZero) {
    for (bool noMask : {false, true}) {
        Painter p(8, 64, Green(64, 64, 0.0f));
        // Has to come before Build, which hands base to the cleaner.
        if (noMask) p.base = nullptr;
        p.Build({Green(8, 8, 0.0f)});
        TextureCleaner& t = *p.cleaner;
        int raised = 0;
        t.OnCleaning.Add([&] { ++raised; });
        SCOPED_TRACE(noMask ? "no mask" : "a mask without dirt");
        EXPECT_EQ(t.TotalDirt, 0.0f);
        // With a total of 0 there is no share to divide, so the percentages are fixed at 100
        // cleaned and 0 left.
        EXPECT_EQ(t.GetDirtCleaned(), 100.0f);
        EXPECT_EQ(t.GetDirtAmount(), 0.0f);
        EXPECT_EQ(p.tw.log().Count(noMask ? "TextureCleaner: no mask given; it counts as clean"
                                          : "TextureCleaner: the mask has no dirt; it counts as clean"),
                  1);
        t.Clean(p.At(20, 20));
        t.Clean(p.At(40, 40));
        EXPECT_EQ(t.DirtCleaned, 0.0f);
        EXPECT_EQ(t.DirtAmount, 0.0f);
        EXPECT_EQ(t.GetDirtCleaned(), 100.0f);
        // Stamps here leave 0 percent, below the one percent the event needs.
        EXPECT_EQ(raised, 0);
        // Even without a base the cleaner must provide a working mask and show it on the material.
        ASSERT_TRUE(t.WorkingMask());
        EXPECT_EQ(p.material->GetTexture("Mask"), t.WorkingMask());
    }
}

TEST(TextureCleaner, WithoutAMaterialTheMaskIsStillPaintedAndCounted) {
    Painter p(8);
    p.material = nullptr;
    p.Build({Green(8, 8, 0.0f)});
    EXPECT_EQ(p.tw.log().Count("TextureCleaner: no material given"), 1);
    p.cleaner->Clean(p.At(20, 20));
    EXPECT_EQ(p.cleaner->DirtCleaned, 64.0f);
    EXPECT_EQ(p.cleaner->Material(), nullptr);
}

// --- content --------------------------------------------------------------------------------

void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the database reads it.
    std::ofstream(file) << text;
}

TEST(TextureCleanerData, LoadsItsFieldsFromContent) {
    engine::testing::TestWorld tw;
    const std::filesystem::path root = std::filesystem::path(tw.dataDir()) / "content";
    Write(root / "data/dust.json", R"({"type": "TextureCleanerData", "_layerMask": 256,
        "_mask": "textures/mask", "_materials": ["materials/dust"],
        "_brushesList": [{"_brushes": ["textures/brush", "textures/mask"]}, {"_brushes": []}]})");
    Write(root / "textures/mask.json",
          R"({"type": "Texture", "generator": "solid", "width": 4, "height": 2, "color": [0, 1, 0, 1]})");
    Write(root / "textures/brush.json",
          R"({"type": "Texture", "generator": "solid", "width": 2, "height": 2, "color": [0, 0, 0, 1]})");
    Write(root / "materials/dust.json", R"({"type": "Material", "shader": "DirtMask"})");
    auto& db = tw.world().Service<engine::AssetDatabase>();
    // The type names in the JSON files must be known to the database before Load follows them.
    engine::RegisterRenderContentTypes(db);
    RegisterGameTypes(db);
    db.SetContentRoot(root.string());

    auto loaded = db.Load<TextureCleanerData>("data/dust");
    ASSERT_TRUE(loaded) << loaded.Error().what();
    const TextureCleanerData& data = **loaded;
    EXPECT_EQ(data.LayerMask(), engine::LayerMask::FromLayer(8));
    ASSERT_TRUE(data.Mask());
    EXPECT_EQ(data.Mask()->Width(), 4);
    ASSERT_EQ(data.Materials().size(), 1u);
    EXPECT_EQ(data.Materials()[0]->Shader(), "DirtMask");
    ASSERT_EQ(data.BrushesList().size(), 2u);
    ASSERT_EQ(data.BrushesList()[0].Brushes().size(), 2u);
    // Both the mask field and the brush list name textures/mask, and both must hold the same
    // object.
    EXPECT_EQ(data.BrushesList()[0].Brushes()[1], data.Mask());  // shared, loaded once
    EXPECT_TRUE(data.BrushesList()[1].Brushes().empty());

    TextureCleaner t(data.Mask(), data.BrushesList()[0].Brushes(), data.Materials()[0], data.LayerMask());
    // The solid 4 x 2 mask has green 1 everywhere, so its total is 8.
    EXPECT_FLOAT_EQ(t.TotalDirt, 8.0f);
}

}  // namespace
