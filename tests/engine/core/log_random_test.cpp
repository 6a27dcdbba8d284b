/*
 * Checks how log lines are rendered and delivered to sinks, and that the random generator keeps
 * its ranges and repeats for a given seed. Sinks and the generator are reached through static
 * calls, so tests remove the sink they add and seed before drawing.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/log.h"
#include "engine/core/random.h"

using namespace engine;

namespace {

TEST(Log, ColourTagsBecomeAnsiOrVanishTextStaysVerbatim) {
    EXPECT_EQ(ConsoleLogSink::Render("<color=red> oops</color> after", false), " oops after");
    EXPECT_EQ(ConsoleLogSink::Render("<color=red>x</color>", true), "\x1b[31mx\x1b[0m");
    // A closing tag with no opening one and an incomplete tag count as plain text.
    EXPECT_EQ(ConsoleLogSink::Render("a < b </color> <colour", false), "a < b </color> <colour");
    // An unclosed colour is reset at the end of the line, or it would run on into later terminal
    // output.
    EXPECT_EQ(ConsoleLogSink::Render("<color=green>open", true), "\x1b[32mopen\x1b[0m");
}

TEST(Log, MemorySinkSeesEveryLineVerbatim) {
    auto sink = std::make_shared<MemoryLogSink>();
    Log::AddSink(sink);
    Log::Info("<color=blue> hi</color>");
    Log::Error("bad");
    Log::RemoveSink(sink);
    Log::Info("not seen");
    ASSERT_EQ(sink->Lines().size(), 2u);
    EXPECT_EQ(sink->Lines()[0].text, "<color=blue> hi</color>");
    EXPECT_EQ(sink->Lines()[1].level, LogLevel::Error);
    // Count matches part of a line, since the stored text still has its tags.
    EXPECT_EQ(sink->Count("hi"), 1);
}

TEST(Random, IntRangeIsHalfOpenAndFloatRangeInclusive) {
    Random::Seed(1);
    std::set<int> ints;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(0, 4);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 4);
        ints.insert(v);
        float f = Random::Range(1.0f, 2.5f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.5f);
    }
    // With 2000 draws over four values, missing one by chance is practically impossible.
    EXPECT_EQ(ints.size(), 4u);
    EXPECT_EQ(Random::Range(5, 5), 5);
    // An empty or reversed range gives back its first argument.
    EXPECT_EQ(Random::Range(5, 3), 5);
    EXPECT_EQ(Random::Range(-3, -2), -3);
}

TEST(Random, SameSeedSameSequence) {
    Random::Seed(42);
    std::vector<std::uint32_t> a;
    for (int i = 0; i < 8; ++i) a.push_back(Random::NextUInt());
    Random::Seed(42);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Random::NextUInt(), a[static_cast<std::size_t>(i)]);
    Random::Seed(43);
    EXPECT_NE(Random::NextUInt(), a[0]);
}

}  // namespace
