// game/dirt/work_frames.h — per-frame work at any frame rate.
//
// The models clean, lather and roll their chances once per frame of kWorkFrame (1/60 s). A longer
// frame does as many frames' worth of work, at points spread along the tool's path since the last
// frame; a shorter one does its work only once that much time has gathered. So what a stroke
// cleans, and how many chances it rolls, go with its length in time and space, not with the
// number of frames it happened to be cut into; at 60 fps every frame does exactly one share, at
// the tool's own position.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/math.h"

inline constexpr float kWorkFrame = 1.0f / 60.0f;

/// The path of one tool over a frame and the shares of per-frame work it is owed.
class WorkFrames {
public:
    /// Begins a frame of `dt` seconds with the tool at `now`; returns the shares to do (0 or more).
    int Begin(const engine::Vector3& now, float dt) {
        from_ = last_.value_or(now);
        to_ = now;
        last_ = now;
        gathered_ += std::max(0.0f, dt);
        // The epsilon keeps float sums of 1/60 s frames at exactly one share a frame.
        shares_ = static_cast<int>(std::floor(gathered_ / kWorkFrame + 1e-3f));
        gathered_ = std::max(0.0f, gathered_ - static_cast<float>(shares_) * kWorkFrame);
        return shares_;
    }
    /// The tool's offset from where it is now at share `i` (1..shares) of this frame: the last
    /// share is where it is.
    engine::Vector3 Offset(int i) const {
        if (shares_ <= 0) return engine::Vector3(0.0f);
        const float f = static_cast<float>(i) / static_cast<float>(shares_);
        return (from_ + (to_ - from_) * f) - to_;
    }
    /// The tool stopped working (released, handed over): the next frame starts a new path.
    void Stop() { last_.reset(); }

private:
    std::optional<engine::Vector3> last_;
    engine::Vector3 from_{0.0f}, to_{0.0f};
    float gathered_ = 0.0f;
    int shares_ = 0;
};
