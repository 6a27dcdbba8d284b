// engine/render/render_stats.h — what one frame cost the GPU, and the summary over a run.
//
// RenderStats are counted by the render device while it draws a frame (FramePhase::Render): draw
// calls, triangles, and the bytes handed to the GPU for textures and meshes. On a software
// rasteriser the frame rate says little, so these counts are the figures GPU work is judged by.
// FrameStatistics gathers one sample per frame (the host adds the frame's wall-clock time) and
// reports the median and the 95th percentile or maximum of each figure, for --stats at exit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// Counts for one drawn frame. All zero when nothing was drawn (no render device installed).
struct RenderStats {
    int drawCalls = 0;                    // glDraw* calls
    std::int64_t triangles = 0;           // triangles submitted by those calls
    std::int64_t textureUploadBytes = 0;  // pixel bytes sent with glTexImage2D / glTexSubImage2D
    int textureUploads = 0;               // number of such uploads
    std::int64_t meshUploadBytes = 0;     // vertex and index bytes sent for meshes and particle/UI batches
    int shadowDrawCalls = 0;              // of drawCalls: the key light's depth map
    std::int64_t shadowTriangles = 0;     // of triangles: the key light's depth map
    bool operator==(const RenderStats&) const = default;
};

/// One figure over the frames of a run.
struct StatSummary {
    double median = 0;  // nearest-rank median (the lower middle for an even count)
    double p95 = 0;     // nearest-rank 95th percentile
    double max = 0;
};

/// Samples of a run, one per frame.
class FrameStatistics {
public:
    /// Records a frame that took `frameSeconds` of wall-clock time and drew `stats`.
    void AddFrame(double frameSeconds, const RenderStats& stats);
    int FrameCount() const { return static_cast<int>(frameSeconds_.size()); }
    void Clear();

    StatSummary FrameMilliseconds() const;
    StatSummary DrawCalls() const;
    StatSummary Triangles() const;
    StatSummary TextureUploadBytes() const;
    StatSummary MeshUploadBytes() const;
    StatSummary ShadowDrawCalls() const;
    StatSummary ShadowTriangles() const;

    /// The --stats report, one line per figure:
    ///   frames 600: frame time median 16.70 ms, 95th percentile 17.40 ms
    ///   draw calls per frame: median 12, max 14
    ///   triangles per frame: median 3456, max 3456
    ///   texture bytes uploaded per frame: median 0, max 4194304
    ///   mesh bytes uploaded per frame: median 0, max 1200
    ///   shadow map draw calls (of the draw calls) per frame: median 3, max 3
    ///   shadow map triangles (of the triangles) per frame: median 900, max 900
    std::vector<std::string> ReportLines() const;

    /// Nearest-rank summary of `values` (all zero when empty).
    static StatSummary Summarize(std::vector<double> values);

private:
    std::vector<double> frameSeconds_;
    std::vector<double> drawCalls_;
    std::vector<double> triangles_;
    std::vector<double> textureBytes_;
    std::vector<double> meshBytes_;
    std::vector<double> shadowDrawCalls_;
    std::vector<double> shadowTriangles_;
};

}  // namespace engine
