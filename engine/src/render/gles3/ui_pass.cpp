/*
 * Turns the UI draw list into textured quads in screen pixels and draws them in list order with
 * one shader program. Init must succeed before Draw is called. Draw rebuilds the vertices and
 * batches on the CPU each frame, loads the font atlas at the first text item, grows the shared
 * index buffer when needed, and sends vertices only if they differ from the last upload. Images
 * and text share one vertex layout, in which a mode value tells them apart, so both can sit in the
 * same draw call.
 */
#include "render/gles3/ui_pass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/ui/draw_list.h"
#include "engine/ui/text.h"
#include "render/gles3/shaders.h"

namespace engine::gles3 {

namespace {

void ToBytes(const Color& c, std::uint8_t (&out)[4]) {
    out[0] = Texture2D::ToByte(c.r);
    out[1] = Texture2D::ToByte(c.g);
    out[2] = Texture2D::ToByte(c.b);
    out[3] = Texture2D::ToByte(c.a);
}

// Where a text anchor puts the block of lines: x 0 left .. 1 right, y 0 bottom .. 1 top.
void AnchorFractions(TextAnchor anchor, float& x, float& y) {
    const int i = static_cast<int>(anchor);
    x = static_cast<float>(i % 3) * 0.5f;
    y = 1.0f - static_cast<float>(i / 3) * 0.5f;
}

}  // namespace

bool UiPass::Init(std::string* error) {
    // A failed build returns before any buffer is created, so the other GL names stay 0.
    program_ = BuildProgram("interface", shaders::kUiVertex, shaders::kUiFragment, error);
    if (!program_) return false;
    screenLocation_ = glGetUniformLocation(program_, "uScreen");
    rangeLocation_ = glGetUniformLocation(program_, "uAtlasRange");
    // glUniform1i writes to the program in use. Sampler units stay stored in the program, so
    // setting them once is enough: images on unit 0, the font atlas on unit 1.
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, "uTexture"), 0);
    glUniform1i(glGetUniformLocation(program_, "uAtlas"), 1);

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The vertex array records this element buffer binding, and each glVertexAttribPointer below
    // records the array buffer bound at that moment. Both buffers must therefore be bound before
    // the attributes are set up.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const auto stride = static_cast<GLsizei>(sizeof(Vertex));
    const auto at = [](std::size_t offset) {
        return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset));
    };
    const auto floats = [&](GLuint location, GLint size, std::size_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride, at(offset));
    };
    const auto bytes = [&](GLuint location, std::size_t offset) {
        glEnableVertexAttribArray(location);
        // GL_TRUE normalizes the bytes, so 255 reaches the shader as 1.0.
        glVertexAttribPointer(location, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offset));
    };
    floats(shaders::kPosition, 2, offsetof(Vertex, x));
    floats(shaders::kUv, 2, offsetof(Vertex, u));
    bytes(shaders::kColor, offsetof(Vertex, color));
    bytes(shaders::kExtra0, offsetof(Vertex, outline));
    floats(shaders::kExtra1, 2, offsetof(Vertex, localX));
    // Reads halfWidth, halfHeight, radius and mode as one vec4, so these four fields must stay
    // adjacent and in this order in Vertex.
    floats(shaders::kExtra2, 4, offsetof(Vertex, halfWidth));
    floats(shaders::kExtra3, 2, offsetof(Vertex, textScale));
    glBindVertexArray(0);
    return true;
}

// Names that were never created are 0 and are skipped, so a pass whose Init failed can be
// destroyed. Otherwise the GL context must still be current here.
UiPass::~UiPass() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (atlas_) glDeleteTextures(1, &atlas_);
    if (program_) glDeleteProgram(program_);
}

void UiPass::EnsureAtlas(RenderStats& stats) {
    if (fontTried_) return;
    // Set before the attempt, so a font that can't be loaded is not tried again for each text
    // item; text is then left out.
    fontTried_ = true;
    font_ = Font::Default();
    if (!font_) return;
    glGenTextures(1, &atlas_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The atlas has one byte per pixel and its rows are packed without padding. With the default
    // alignment of 4, a width that is not a multiple of 4 would make GL read each later row from
    // the wrong place.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_->AtlasWidth(), font_->AtlasHeight(), 0, GL_RED,
                 GL_UNSIGNED_BYTE, font_->Atlas().data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glActiveTexture(GL_TEXTURE0);
    stats.textureUploadBytes += static_cast<std::int64_t>(font_->Atlas().size());
    ++stats.textureUploads;
}

// The index pattern is the same for any quads, so it is rebuilt only to grow. Doubling keeps that
// rare: 300 quads on first use give a capacity of 512, or 3072 indices.
void UiPass::EnsureIndices(std::size_t quads, RenderStats& stats) {
    if (quads <= indexQuads_) return;
    std::size_t capacity = std::max<std::size_t>(256, indexQuads_);
    while (capacity < quads) capacity *= 2;
    std::vector<std::uint32_t> indices(capacity * 6);
    for (std::size_t q = 0; q < capacity; ++q) {
        const auto base = static_cast<std::uint32_t>(q * 4);
        // Two triangles sharing the diagonal from corner 0 to corner 2. Quad 1 gets 4, 5, 6 and 4,
        // 6, 7.
        const std::uint32_t quad[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
        std::copy(quad, quad + 6, indices.begin() + static_cast<std::ptrdiff_t>(q * 6));
    }
    // The element buffer binding belongs to the vertex array, so binding vao_ is what makes ibo_
    // the target of the upload.
    glBindVertexArray(vao_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    indexQuads_ = capacity;
    stats.meshUploadBytes += static_cast<std::int64_t>(indices.size() * sizeof(std::uint32_t));
}

// Only neighbours with the same texture merge, which keeps the paint order. Quads with textures A,
// A, B, A make three batches, starting at quads 0, 2 and 3.
void UiPass::AddQuad(GLuint texture, const Vertex (&corners)[4]) {
    const std::size_t quad = vertices_.size() / 4;
    if (batches_.empty() || batches_.back().texture != texture) batches_.push_back(Batch{texture, quad, 0});
    ++batches_.back().quads;
    vertices_.insert(vertices_.end(), corners, corners + 4);
}

void UiPass::Draw(World& world, int width, int height, GpuCache& cache, RenderStats& stats) {
    const std::vector<UiDrawItem>& items = drawList_.Build(world);
    if (items.empty()) return;
    vertices_.clear();
    batches_.clear();
    glActiveTexture(GL_TEXTURE0);
    const GLuint white = cache.Texture(nullptr);

    for (const UiDrawItem& item : items) {
        std::uint8_t color[4];
        ToBytes(item.color, color);
        if (item.kind == UiDrawKind::Text) {
            const auto* text = dynamic_cast<const Text*>(item.graphic.Get());
            if (!text) continue;
            EnsureAtlas(stats);
            if (!font_) continue;
            float alignX = 0.5f, alignY = 0.5f;
            AnchorFractions(text->Alignment(), alignX, alignY);
            const float fontSize = static_cast<float>(text->FontSize());
            const float pixelsPerUnit = glm::length(item.toScreen.axisY);
            // Screen pixels per atlas pixel: size 24 at 2 pixels per unit, with a font baked at 48
            // pixels per em, gives 1.
            const float textScale = fontSize * pixelsPerUnit / font_->BakeEmPixels();
            const float outlinePixels = item.outlineWidth * pixelsPerUnit;
            std::uint8_t outline[4];
            ToBytes(item.outlineColor, outline);
            // Glyph boxes come out in the item's own units. Their corners go through toScreen
            // below, so text follows the item's rotation and scale.
            font_->Layout(text->GetText(), item.rect, fontSize, alignX, alignY, glyphs_);
            for (const GlyphQuad& g : glyphs_) {
                const Vector2 local[4] = {{g.box.x, g.box.y},
                                          {g.box.x, g.box.YMax()},
                                          {g.box.XMax(), g.box.YMax()},
                                          {g.box.XMax(), g.box.y}};
                const Vector2 uv[4] = {{g.uv.x, g.uv.y},
                                       {g.uv.x, g.uv.YMax()},
                                       {g.uv.XMax(), g.uv.YMax()},
                                       {g.uv.XMax(), g.uv.y}};
                Vertex v[4];
                for (int i = 0; i < 4; ++i) {
                    const Vector2 p = item.toScreen.Apply(local[i]);
                    // Text leaves the rounded box fields at zero and sets mode to 1. Images do the
                    // reverse, with mode 0 and no outline or text scale.
                    v[i] = Vertex{p.x,
                                  p.y,
                                  uv[i].x,
                                  uv[i].y,
                                  {color[0], color[1], color[2], color[3]},
                                  {outline[0], outline[1], outline[2], outline[3]},
                                  0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  1.0f,
                                  textScale,
                                  outlinePixels};
                }
                // Glyphs are read from the atlas on unit 1, so the white texture serves for unit 0
                // and lets text share a batch with untextured images.
                AddQuad(white, v);
            }
            continue;
        }
        const GLuint texture = item.texture ? cache.Texture(item.texture) : white;
        const auto& c = item.corners;
        // Corners run from the origin corner up, across and back down, so corner 3 gives the width
        // and corner 1 the height, whatever the rotation.
        const float halfW = glm::length(c[3] - c[0]) * 0.5f;
        const float halfH = glm::length(c[1] - c[0]) * 0.5f;
        const float pixelsPerUnit =
            std::min(glm::length(item.toScreen.axisX), glm::length(item.toScreen.axisY));
        // The radius can't exceed half the shorter side. A 100 by 50 pixel box with a radius of 40
        // pixels gets 25.
        const float radius = std::min(item.cornerRadius * pixelsPerUnit, std::min(halfW, halfH));
        const Vector2 uv[4] = {{item.uv.x, item.uv.y},
                               {item.uv.x, item.uv.YMax()},
                               {item.uv.XMax(), item.uv.YMax()},
                               {item.uv.XMax(), item.uv.y}};
        const Vector2 local[4] = {{-halfW, -halfH}, {-halfW, halfH}, {halfW, halfH}, {halfW, -halfH}};
        Vertex v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = Vertex{c[static_cast<std::size_t>(i)].x,
                          c[static_cast<std::size_t>(i)].y,
                          uv[i].x,
                          uv[i].y,
                          {color[0], color[1], color[2], color[3]},
                          {0, 0, 0, 0},
                          local[i].x,
                          local[i].y,
                          halfW,
                          halfH,
                          radius,
                          0.0f,
                          0,
                          0};
        AddQuad(texture, v);
    }
    // Items can all have been skipped, for instance when there is only text and no font.
    if (vertices_.empty()) return;

    // Counted before the swap below, after which vertices_ holds an older frame's data.
    const std::size_t quads = vertices_.size() / 4;
    EnsureIndices(quads, stats);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    if (vertices_ != uploaded_) {
        const auto bytes = static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex));
        glBufferData(GL_ARRAY_BUFFER, bytes, vertices_.data(), GL_DYNAMIC_DRAW);
        stats.meshUploadBytes += bytes;
        uploaded_.swap(vertices_);  // vertices_ is refilled from scratch next frame
    }

    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up in the target: 0.5 drawn over 0.5 gives
    // 0.75, where the colour factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(screenLocation_, static_cast<float>(width), static_cast<float>(height));
    glUniform1f(rangeLocation_, font_ ? 255.0f / 128.0f * font_->DistanceRange() : 1.0f);
    glActiveTexture(GL_TEXTURE1);
    // Without a font the atlas unit still gets a complete texture, since the program's sampler
    // refers to it.
    glBindTexture(GL_TEXTURE_2D, atlas_ ? atlas_ : white);
    glActiveTexture(GL_TEXTURE0);
    for (const Batch& b : batches_) {
        glBindTexture(GL_TEXTURE_2D, b.texture);
        // The last argument is a byte offset into the index buffer: a batch starting at quad 2
        // begins at 2 * 6 * 4 = 48.
        glDrawElements(GL_TRIANGLES, ToSizei(static_cast<long long>(b.quads * 6)), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(
                           static_cast<std::uintptr_t>(b.firstQuad * 6 * sizeof(std::uint32_t))));
        ++stats.drawCalls;
        stats.triangles += static_cast<std::int64_t>(b.quads * 2);
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

}  // namespace engine::gles3
