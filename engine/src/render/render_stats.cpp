/*
 * Records the figures of each frame and turns them into medians, 95th percentiles, maxima and a
 * text report. AddFrame appends one value to each of the parallel lists and Clear empties them
 * together, so one index means the same frame in all of them. Summaries are worked out afresh on
 * each call from a copy, so asking for them does not disturb the recording.
 */
#include "engine/render/render_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

void FrameStatistics::AddFrame(double frameSeconds, const RenderStats& stats) {
    frameSeconds_.push_back(frameSeconds);
    drawCalls_.push_back(stats.drawCalls);
    triangles_.push_back(static_cast<double>(stats.triangles));
    textureBytes_.push_back(static_cast<double>(stats.textureUploadBytes));
    meshBytes_.push_back(static_cast<double>(stats.meshUploadBytes));
    shadowDrawCalls_.push_back(stats.shadowDrawCalls);
    shadowTriangles_.push_back(static_cast<double>(stats.shadowTriangles));
}

void FrameStatistics::Clear() {
    frameSeconds_.clear();
    drawCalls_.clear();
    triangles_.clear();
    textureBytes_.clear();
    meshBytes_.clear();
    shadowDrawCalls_.clear();
    shadowTriangles_.clear();
}

// Takes its values by copy because it sorts them; the recorded lists stay in frame order. With no
// samples the summary keeps its default values.
StatSummary FrameStatistics::Summarize(std::vector<double> values) {
    StatSummary s;
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    const auto rank = [&](double p) {
        // Nearest rank: the smallest value with at least p of the samples at or below it.
        const double n = static_cast<double>(values.size());
        // With 10 samples the median has rank 5 and the 95th percentile rank ceil(9.5) = 10, the
        // largest. The result is a recorded sample, not a mean of two neighbours.
        std::size_t r = static_cast<std::size_t>(std::ceil(p * n));
        // Ranks count from 1; a rank of 0 would wrap round in the subtraction below.
        if (r < 1) r = 1;
        return values[std::min(r, values.size()) - 1];
    };
    s.median = rank(0.5);
    s.p95 = rank(0.95);
    s.max = values.back();
    return s;
}

StatSummary FrameStatistics::FrameMilliseconds() const {
    std::vector<double> ms(frameSeconds_);
    for (double& v : ms) v *= 1000.0;
    return Summarize(std::move(ms));
}
StatSummary FrameStatistics::DrawCalls() const {
    return Summarize(drawCalls_);
}
StatSummary FrameStatistics::Triangles() const {
    return Summarize(triangles_);
}
StatSummary FrameStatistics::TextureUploadBytes() const {
    return Summarize(textureBytes_);
}
StatSummary FrameStatistics::MeshUploadBytes() const {
    return Summarize(meshBytes_);
}
StatSummary FrameStatistics::ShadowDrawCalls() const {
    return Summarize(shadowDrawCalls_);
}
StatSummary FrameStatistics::ShadowTriangles() const {
    return Summarize(shadowTriangles_);
}

std::vector<std::string> FrameStatistics::ReportLines() const {
    std::vector<std::string> lines;
    char buf[160];
    const StatSummary ms = FrameMilliseconds();
    std::snprintf(buf, sizeof buf, "frames %d: frame time median %.2f ms, 95th percentile %.2f ms",
                  FrameCount(), ms.median, ms.p95);
    lines.emplace_back(buf);
    const auto counts = [&](const char* what, const StatSummary& s) {
        // The buffer is shared by all lines, so each is copied into the list before the next
        // overwrites it; snprintf cuts a longer line to fit.
        std::snprintf(buf, sizeof buf, "%s per frame: median %.0f, max %.0f", what, s.median, s.max);
        lines.emplace_back(buf);
    };
    counts("draw calls", DrawCalls());
    counts("triangles", Triangles());
    counts("texture bytes uploaded", TextureUploadBytes());
    counts("mesh bytes uploaded", MeshUploadBytes());
    counts("shadow map draw calls (of the draw calls)", ShadowDrawCalls());
    counts("shadow map triangles (of the triangles)", ShadowTriangles());
    return lines;
}

}  // namespace engine
