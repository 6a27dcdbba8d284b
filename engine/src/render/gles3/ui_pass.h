// The interface pass: the UI draw list as batched screen quads (images, rounded corners, text).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/font.h"
#include "engine/render/render_stats.h"
#include "engine/ui/draw_list.h"
#include "render/gles3/gl.h"
#include "render/gles3/gpu_cache.h"

namespace engine {
class World;
}

namespace engine::gles3 {

class UiPass {
public:
    /// False (and `error` set) when the program does not build.
    bool Init(std::string* error);
    ~UiPass();

    /// Draws the interface of `world` over a `width` x `height` pixel target.
    void Draw(World& world, int width, int height, GpuCache& cache, RenderStats& stats);

private:
    struct Vertex {
        float x, y;
        float u, v;
        std::uint8_t color[4];
        std::uint8_t outline[4];
        float localX, localY;
        float halfWidth, halfHeight, radius, mode;
        float textScale, outlinePixels;
        bool operator==(const Vertex&) const = default;
    };
    struct Batch {
        GLuint texture = 0;
        std::size_t firstQuad = 0;
        std::size_t quads = 0;
    };
    void EnsureAtlas(RenderStats& stats);
    void EnsureIndices(std::size_t quads, RenderStats& stats);
    void AddQuad(GLuint texture, const Vertex (&corners)[4]);

    GLuint program_ = 0;
    GLint screenLocation_ = -1;
    GLint rangeLocation_ = -1;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    std::size_t indexQuads_ = 0;
    GLuint atlas_ = 0;
    std::shared_ptr<Font> font_;
    bool fontTried_ = false;
    std::vector<Vertex> vertices_;
    std::vector<GlyphQuad> glyphs_;  // a text's glyphs being drawn, kept between frames
    std::vector<Vertex> uploaded_;   // what the vertex buffer holds: a steady interface is not sent again
    std::vector<Batch> batches_;
    UiDrawListBuilder drawList_;  // kept between frames, so a steady interface is listed without allocating
};

}  // namespace engine::gles3
