// Per-frame work in 1/60 s shares: as many shares a second at any frame rate, spread along the
// tool's path, and none carried over from an earlier stroke.
#include <gtest/gtest.h>

#include <string>

#include "game/dirt/work_frames.h"

namespace {

using engine::Vector3;

TEST(WorkFrames, SixtySharesASecondAlongThePathAtAnyFrameRate) {
    for (const double fps : {12.0, 20.0, 25.0, 30.0, 45.0, 60.0, 90.0, 120.0, 144.0}) {
        SCOPED_TRACE(std::to_string(fps) + " fps");
        WorkFrames work;
        const auto dt = static_cast<float>(1.0 / fps);
        int shares = 0;
        Vector3 last(0.0f);
        ASSERT_EQ(work.Begin(last, 0.0f), 0);
        for (int frame = 1; frame <= static_cast<int>(fps) * 3; ++frame) {
            const Vector3 now(static_cast<float>(frame) * dt, 0.0f, 0.0f);  // one unit a second
            const int n = work.Begin(now, dt);
            for (int i = 1; i <= n; ++i) {
                const Vector3 at = now + work.Offset(i);
                EXPECT_GT(at.x, last.x - 1e-5f) << "shares go along the path";
                EXPECT_LE(at.x, now.x + 1e-5f);
                last = at;
            }
            if (n > 0) {
                EXPECT_FLOAT_EQ((now + work.Offset(n)).x, now.x) << "the last share is where the tool is";
            }
            shares += n;
        }
        EXPECT_NEAR(shares, 180, 1);
    }
}

TEST(WorkFrames, AStoppedToolStartsItsNextPathWhereItIsThen) {
    WorkFrames work;
    ASSERT_EQ(work.Begin(Vector3(0.0f), 1.0f / 60.0f), 1);
    work.Stop();
    ASSERT_EQ(work.Begin(Vector3(5, 0, 0), 3.0f / 60.0f), 3);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(work.Offset(i), Vector3(0.0f)) << "no path from before the stop";
}

}  // namespace
