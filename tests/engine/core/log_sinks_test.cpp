// Sinks changed from inside a write: the line being written reaches exactly the sinks installed
// when it started, and the change holds from the next line on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"

using namespace engine;

namespace {

// On its first line, removes itself and the sink named in `victim`, and installs `extra`.
class RewiringSink final : public LogSink {
public:
    std::shared_ptr<LogSink> self, victim, extra;
    std::vector<std::string> seen;
    void Write(LogLevel, std::string_view line) override {
        seen.emplace_back(line);
        if (!self) return;
        Log::RemoveSink(victim);
        Log::AddSink(extra);
        auto me = std::move(self);  // keeps this sink alive until the write returns
        Log::RemoveSink(me);
    }
};

TEST(LogSinks, ChangesMadeWhileWritingTakeEffectFromTheNextLine) {
    auto rewiring = std::make_shared<RewiringSink>();
    auto victim = std::make_shared<MemoryLogSink>();
    auto extra = std::make_shared<MemoryLogSink>();
    rewiring->self = rewiring;
    rewiring->victim = victim;
    rewiring->extra = extra;
    Log::AddSink(rewiring);
    Log::AddSink(victim);  // after the rewiring sink: removed while this line is being written

    Log::Info("first");
    Log::Info("second");

    EXPECT_EQ(rewiring->seen, (std::vector<std::string>{"first"}));
    ASSERT_EQ(victim->Lines().size(), 1u);
    EXPECT_EQ(victim->Lines()[0].text, "first");
    ASSERT_EQ(extra->Lines().size(), 1u);
    EXPECT_EQ(extra->Lines()[0].text, "second");
    Log::RemoveSink(extra);
}

TEST(LogSinks, RemovingASinkTwiceOrOneNeverAddedChangesNothing) {
    auto a = std::make_shared<MemoryLogSink>();
    auto b = std::make_shared<MemoryLogSink>();
    Log::AddSink(a);
    Log::RemoveSink(b);
    Log::RemoveSink(nullptr);
    Log::Info("kept");
    Log::RemoveSink(a);
    Log::RemoveSink(a);
    Log::Info("gone");
    ASSERT_EQ(a->Lines().size(), 1u);
    EXPECT_EQ(a->Lines()[0].text, "kept");
}

}  // namespace

// The console sink renders each line into a buffer it keeps: a shorter line after a longer one
// must not show the longer one's tail, and colour tags are dropped without colours.
TEST(LogSinks, TheConsoleWritesEachLineWholeAndAlone) {
    ConsoleLogSink console(false);
    ::testing::internal::CaptureStderr();
    console.Write(LogLevel::Info, "<color=red>a long first line</color>");
    console.Write(LogLevel::Warning, "short");
    console.Write(LogLevel::Error, "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "a long first line\nwarning: short\nerror: \n");
}

// The log's level drops lower lines before any sink sees them, and Enabled says so beforehand.
TEST(LogSinks, LinesBelowTheLevelReachNoSink) {
    auto sink = std::make_shared<MemoryLogSink>();
    Log::AddSink(sink);
    const struct {
        LogLevel level;
        std::vector<std::string> kept;
    } cases[] = {
        {LogLevel::Debug, {"d", "i", "w", "e"}},
        {LogLevel::Info, {"i", "w", "e"}},
        {LogLevel::Error, {"e"}},
    };
    for (const auto& c : cases) {
        sink->Clear();
        Log::SetLevel(c.level);
        EXPECT_EQ(Log::Enabled(LogLevel::Debug), c.level == LogLevel::Debug);
        Log::Debug("d");
        Log::Info("i");
        Log::Warning("w");
        Log::Error("e");
        std::vector<std::string> seen;
        for (const auto& line : sink->Lines()) seen.push_back(line.text);
        EXPECT_EQ(seen, c.kept) << static_cast<int>(c.level);
    }
    Log::SetLevel(LogLevel::Info);
    Log::RemoveSink(sink);
}
