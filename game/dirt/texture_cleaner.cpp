/*
 * Keeps a paintable copy of a dirt mask and running totals of what has been removed from it. The
 * constructor prepares brushes, counts the dirt and creates the working mask, so Clean can use all
 * three without null checks. Clean turns a ray hit into a pixel position and moves dirt from one
 * counter to the other while it paints. The two percentage getters read those counters against the
 * fixed starting total, never the texture.
 */
#include "game/dirt/texture_cleaner.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/physics.h"
#include "game/framework/main_data.h"

namespace {

constexpr int kDefaultBrushSize = 8;

// Rounding in the running sums can carry a ratio slightly past either end: -0.001 becomes 0 and
// 100.002 becomes 100.
float ClampPercent(float v) {
    return v < 0.0f ? 0.0f : std::min(v, 100.0f);
}

}  // namespace

TextureCleaner::TextureCleaner(std::shared_ptr<engine::Texture2D> mask,
                               const std::vector<std::shared_ptr<engine::Texture2D>>& brushes,
                               std::shared_ptr<engine::Material> material, engine::LayerMask layerMask) {
    // GetTotalDirt and InitializeTexture both read this member, so it must be set before they run;
    // likewise _material before InitializeTexture.
    _maskBase = std::move(mask);

    const MainData* data = MainData::Data();
    const int brushSize = data ? data->BrushSize() : kDefaultBrushSize;
    _brushes.reserve(brushes.size());
    for (const auto& brush : brushes) {
        // Null entries are dropped because GetBrush dereferences whatever it draws. A kept
        // authored brush is shared, not copied.
        if (!brush) continue;
        // Small brushes keep the per-stamp cost down; from 32 on the authored size is kept.
        _brushes.push_back(brushSize < kRescaleBelow ? Resize(*brush, brushSize, brushSize) : brush);
    }
    if (_brushes.empty()) {
        // The lower bound of 1 keeps the fallback brush from having no pixels when the tuned size
        // is 0 or negative.
        const int size = std::max(1, brushSize);
        engine::Log::Info("TextureCleaner: no brush given; stamping with a clearing " + std::to_string(size) +
                          "x" + std::to_string(size) + " brush");
        _brushes.push_back(std::make_shared<engine::Texture2D>(size, size, engine::Color(0, 0, 0, 1)));
    }

    _material = std::move(material);
    if (!_material) engine::Log::Info("TextureCleaner: no material given; the mask is painted but not shown");

    TotalDirt = GetTotalDirt();
    DirtAmount = TotalDirt;
    if (!(TotalDirt > 0.0f))
        engine::Log::Info(std::string("TextureCleaner: ") +
                          (_maskBase ? "the mask has no dirt" : "no mask given") + "; it counts as clean");

    _layerMask = layerMask;
    InitializeTexture();
}

std::shared_ptr<engine::Texture2D> TextureCleaner::Resize(const engine::Texture2D& source, int targetX,
                                                          int targetY) {
    std::shared_ptr<engine::Texture2D> result = source.Rescaled(targetX, targetY);
    result->name = source.name;
    result->Apply();
    return result;
}

float TextureCleaner::GetTotalDirt() const {
    if (!_maskBase) return 0.0f;
    // The stages build two cleaners on one base mask (the horse's foam and water): the second
    // takes the first one's count while the mask is unchanged (same version, nothing written
    // since the last Apply).
    struct Counted {
        // A weak reference lets the mask be freed while cached. Once freed it locks to null, so a
        // new mask at the same address cannot match.
        std::weak_ptr<const engine::Texture2D> mask;
        std::uint64_t version = 0;
        float total = 0.0f;
    };
    static Counted last;
    // With writes still pending the version does not describe the pixels, so the cached count is
    // neither used nor replaced.
    const bool unchanged = _maskBase->WrittenRect().Empty();
    if (unchanged && last.mask.lock() == _maskBase && last.version == _maskBase->Version()) return last.total;
    // The green bytes read straight from the pixels through a table of their colour values, in
    // the same order as reading each pixel's colour, so the sum is the same float: a level's masks
    // are counted in the frame that makes it.
    static const std::array<float, 256> kValue = [] {
        std::array<float, 256> v{};
        for (int i = 0; i < 256; ++i)
            v[static_cast<std::size_t>(i)] = engine::Color::FromBytes(0, static_cast<std::uint8_t>(i), 0).g;
        return v;
    }();
    float total = 0.0f;
    const auto width = static_cast<std::size_t>(_maskBase->Width());
    const auto height = static_cast<std::size_t>(_maskBase->Height());
    // Pixels take 4 bytes with green second. In a 256-wide mask the green of pixel (2, 3) is at
    // byte 3 * 1024 + 2 * 4 + 1 = 3081.
    const std::uint8_t* green = _maskBase->RawData().data() + 1;
    const std::size_t row = width * 4;
    for (std::size_t x = 0; x < width; ++x) {
        const std::uint8_t* p = green + x * 4;
        for (std::size_t y = 0; y < height; ++y, p += row) total += kValue[*p];
    }
    if (unchanged) last = {_maskBase, _maskBase->Version(), total};
    return total;
}

const engine::Texture2D& TextureCleaner::GetBrush() const {
    // The list holds at least one brush after construction, so the range is never empty. Clean
    // draws before its spacing test, so a hit that is then skipped still uses up a random number.
    const int index = engine::Random::Range(0, static_cast<int>(_brushes.size()));
    return *_brushes[static_cast<std::size_t>(index)];
}

void TextureCleaner::InitializeTexture() {
    if (_maskBase) {
        _mask = std::make_shared<engine::Texture2D>(_maskBase->Width(), _maskBase->Height(),
                                                    _maskBase->RawData());
        _mask->name = _maskBase->name;
    } else {
        // A one-pixel mask with green 0 keeps _mask non-null for Clean, and it has no dirt for the
        // counters to move.
        _mask = std::make_shared<engine::Texture2D>(1, 1, engine::Color(0, 0, 0, 1));
    }
    _mask->Apply();
    if (_material) _material->SetTexture("Mask", _mask);
}

void TextureCleaner::Clean(const engine::Ray& ray) {
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(ray, hit, engine::Physics::kInfinity, _layerMask)) return;
    const engine::Texture2D& brush = GetBrush();

    const engine::Vector2 uv = hit.textureCoord;
    const int px = static_cast<int>(uv.x * static_cast<float>(_mask->Width()));
    const int py = static_cast<int>(uv.y * static_cast<float>(_mask->Height()));
    // The distance is taken from the last painted stamp, not the last hit, so small movements
    // accumulate until they reach the spacing.
    if (std::abs(px - lastPaintPixelPosition.x) + std::abs(py - lastPaintPixelPosition.y) < kStampSpacing)
        return;
    lastPaintPixelPosition = {px, py};

    const int brushWidth = brush.Width();
    const int brushHeight = brush.Height();
    // An 8-pixel brush covers px - 4 to px + 3. Near an edge this start can be negative, and the
    // pixel access wraps it.
    const int x0 = px - brushWidth / 2;
    const int y0 = py - brushHeight / 2;
    engine::Texture2D& mask = *_mask;
    for (int i = 0; i < brushWidth; ++i) {
        for (int j = 0; j < brushHeight; ++j) {
            // The same wrapped pixel is read and written, so the counters match the texture.
            const float b = static_cast<float>(brush.GetPixel32(i, j).g) / 255.0f;
            const float g = static_cast<float>(mask.GetPixel32(x0 + i, y0 + j).g) / 255.0f;
            // Brush 0.2 over dirt 1 leaves 0.2 and moves 0.8 between the counters. They take the
            // unrounded difference, while the texture stores the result as a byte.
            const float n = b * g;
            const float removed = g - n;
            DirtAmount -= removed;
            DirtCleaned += removed;
            mask.SetPixel32(x0 + i, y0 + j, {0, engine::Texture2D::ToByte(n), 0, 255});
        }
    }
    mask.Apply();

    // GetDirtAmount is a percentage, so with a total of 400 the event stops once less than 4 is
    // left. A mask without dirt reads 0 and never raises it.
    if (GetDirtAmount() >= 1.0f) OnCleaning.Invoke();
}

float TextureCleaner::GetDirtCleaned() const {
    // With no dirt to divide by, this reports finished, matching the 0 left from GetDirtAmount.
    // Otherwise 100 removed of 400 gives 25.
    if (!(TotalDirt > 0.0f)) return 100.0f;
    return ClampPercent(DirtCleaned / TotalDirt * 100.0f);
}

float TextureCleaner::GetDirtAmount() const {
    if (!(TotalDirt > 0.0f)) return 0.0f;
    return ClampPercent(DirtAmount / TotalDirt * 100.0f);
}
