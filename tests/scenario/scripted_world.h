// tests/scenario/scripted_world.h — a test fixture's world with a script runner that steps it.
//
// Scripted<World> builds the fixture's world (HoofWorld, ShoeWorld...) from its options, runs
// its first frame, and runs automation scripts on it one frame of 1/60 s at a time, as the
// headless host does; script failures name `file`.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "host/script.h"
#include "host/script_runner.h"

namespace scenario_test {

template <class World>
struct Scripted {
    template <class Options>
    Scripted(const Options& o, std::string file) : w(o), file_(std::move(file)) {
        w.tw.Step();
        runner = std::make_unique<app::ScriptRunner>(w.tw.world(), w.tw.log(), [this] {
            w.tw.Step();
            return true;
        });
    }
    /// Parses `text` (which must parse) and runs it.
    app::ScriptRunner::Outcome Run(const std::string& text) {
        auto parsed = app::ParseScript(text, file_);
        EXPECT_EQ(parsed.error, "");
        return runner->Run(parsed.script);
    }
    /// Game time since the world began, seconds.
    double Elapsed() { return w.tw.world().time().elapsed; }

    World w;
    std::unique_ptr<app::ScriptRunner> runner;

private:
    std::string file_;
};

}  // namespace scenario_test
