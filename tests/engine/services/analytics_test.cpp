/*
 * Checks the analytics log kept in a file: its time format, line layout, session numbers,
 * behaviour when the path cannot be used, and rotation. Most tests point a FileAnalytics at a
 * temporary folder, send events, then read the file back through Lines and compare the parsed
 * JSON. Constructing another FileAnalytics on the same folder plays the part of a new run, which
 * finds its session number in what earlier runs left there. A LogCapture beside it shows whether
 * trouble was reported, and how often. The last two tests go through the static Analytics calls,
 * which reach the current world's backend.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/services/analytics.h"
#include "engine/services/data_directory.h"
#include "fixtures.h"
#include "support/test_world.h"

using namespace engine;
using namespace engine::testing;
using Json = nlohmann::json;

namespace {

// Each line of the file; a line that does not parse comes back as a discarded value.
std::vector<Json> Lines(const std::string& path) {
    // The newline ends a line and does not separate two, so "a\nb\n" gives two entries and an
    // empty or missing file gives none. Text after the last newline still counts as a line, which
    // is how a torn ending becomes visible.
    std::vector<Json> out;
    std::string text = ReadFile(path);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // The final false turns off exceptions, so a broken line yields a discarded value and the
        // lines after it are still read.
        out.push_back(Json::parse(text.substr(start, end - start), nullptr, false));
        start = end + 1;
    }
    return out;
}

// A clock that starts at `t` and advances by `step` per reading.
FileAnalytics::Clock SteppingClock(double t, double step) {
    // The lambda is mutable because it keeps the next reading in its own copy of `t`. It returns
    // the value from before the step: start 10 and step 1 give 10, 11, 12.
    return [t, step]() mutable {
        double now = t;
        t += step;
        return now;
    };
}

TEST(FileAnalytics, FormatsTimeAsUtcWithMilliseconds) {
    // The cases cover the epoch, a fraction, the leap day of a century year, a carry and the last
    // millisecond of a year. 59.9996 rounds to 60.000 seconds, which has to appear as the next
    // minute and not as "59.1000" or "60.000".
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0.0, "1970-01-01T00:00:00.000Z"},
        {1700000000.25, "2023-11-14T22:13:20.250Z"},
        {951782400.0, "2000-02-29T00:00:00.000Z"},
        {59.9996, "1970-01-01T00:01:00.000Z"},  // rounding carries into the seconds
        {4102444799.999, "2099-12-31T23:59:59.999Z"},
    };
    for (const auto& c : cases) EXPECT_EQ(FileAnalytics::FormatTime(c.seconds), c.text) << c.seconds;
}

TEST(FileAnalytics, WritesOneParseableLinePerEvent) {
    TempFolder root;
    const std::string dir = root / "missing/folder";  // created on the first event
    LogCapture log;
    FileAnalytics analytics(dir, SteppingClock(1700000000.0, 1.5));
    EXPECT_FALSE(Exists(dir));  // nothing on disk before an event
    analytics.Initialize();
    analytics.ProgressionStart("3");
    analytics.ProgressionComplete("3");
    // The quotes and the newline in this label must be escaped in the file. A raw newline would
    // split the event over two lines, and neither half would parse.
    analytics.ProgressionStart("4 \"quoted\"\n");

    // Each event takes exactly one clock reading, so the times are 1.5 seconds apart: 20.0, 21.5,
    // 23.0 and 24.5. An additional reading anywhere would shift the later ones. The order of keys
    // does not matter, since JSON objects compare by content.
    const std::vector<Json> expected = {
        {{"event", "initialize"}, {"time", "2023-11-14T22:13:20.000Z"}, {"session", 1}},
        {{"event", "progression_start"},
         {"label", "3"},
         {"time", "2023-11-14T22:13:21.500Z"},
         {"session", 1}},
        {{"event", "progression_complete"},
         {"label", "3"},
         {"time", "2023-11-14T22:13:23.000Z"},
         {"session", 1}},
        {{"event", "progression_start"},
         {"label", "4 \"quoted\"\n"},
         {"time", "2023-11-14T22:13:24.500Z"},
         {"session", 1}},
    };
    EXPECT_EQ(Lines(dir + "/analytics.jsonl"), expected);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(FileAnalytics, SessionsCountOnAcrossRunsAndSurviveATornLine) {
    TempFolder dir;
    const std::string file = dir / "analytics.jsonl";
    LogCapture log;
    {
        FileAnalytics run1(dir.path(), SteppingClock(0, 1));
        run1.Initialize();
        run1.ProgressionStart("1");
        EXPECT_EQ(run1.Session(), 1);
    }
    {
        FileAnalytics run2(dir.path(), SteppingClock(10, 1));
        run2.Initialize();
        EXPECT_EQ(run2.Session(), 2);
    }
    // A crash in the middle of a line leaves it without its end.
    std::string text = ReadFile(file);
    // The text stops inside a string and has no newline, so the next run must end this line before
    // it appends. Otherwise its first event would be glued to the fragment and lost with it.
    WriteFile(file, text + "{\"event\":\"progression_st");
    {
        FileAnalytics run3(dir.path(), SteppingClock(20, 1));
        run3.Initialize();
        run3.ProgressionComplete("1");
        EXPECT_EQ(run3.Session(), 3);
    }
    std::vector<Json> lines = Lines(file);
    // Two lines from the first run, one from the second, the torn one and two from the third make
    // six. Five would mean that the fragment had swallowed an event.
    ASSERT_EQ(lines.size(), 6u);
    const std::vector<int> sessions = {1, 1, 2, -1, 3, 3};  // -1: the torn line
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        if (sessions[i] < 0) {
            EXPECT_TRUE(lines[i].is_discarded());
        } else {
            // This must stop the test on failure, because indexing a value that is not an object
            // by key throws.
            ASSERT_TRUE(lines[i].is_object());
            EXPECT_EQ(lines[i]["session"], sessions[i]);
        }
    }
    EXPECT_EQ(lines[5]["event"], "progression_complete");
    EXPECT_TRUE(log.Lines().empty());
}

TEST(FileAnalytics, EventsBeforeInitializeAreKeptWithOneWarning) {
    TempFolder dir;
    LogCapture log;
    FileAnalytics analytics(dir.path(), SteppingClock(0, 1));
    analytics.ProgressionStart("1");
    analytics.ProgressionComplete("1");
    EXPECT_FALSE(analytics.Initialized());
    analytics.Initialize();
    analytics.Initialize();  // a second call does nothing
    // Two events came too early but only one warning is expected. The size is asserted first
    // because the next checks read element 0.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_NE(log.Lines()[0].text.find("before Initialize"), std::string::npos);

    std::vector<std::string> events;
    for (const Json& line : Lines(dir / "analytics.jsonl")) events.push_back(line["event"]);
    // The early events are in the file ahead of "initialize", in the order they were sent, and the
    // second Initialize has added no line.
    EXPECT_EQ(events, (std::vector<std::string>{"progression_start", "progression_complete", "initialize"}));
}

TEST(FileAnalytics, UnwritableFolderLogsOnceAndLosesTheEvents) {
    TempFolder root;
    // A regular file stands where a parent folder is needed, so creating the folder fails whatever
    // the user's rights. Removing write permission would not stop a test run as root.
    WriteFile(root / "file", "x");
    LogCapture log;
    FileAnalytics analytics(root / "file/data");
    analytics.Initialize();
    analytics.ProgressionStart("1");
    analytics.ProgressionComplete("1");
    // Three events fail but the error is logged once, so a bad folder does not flood the log.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_EQ(ReadFile(root / "file"), "x");
}

TEST(FileAnalytics, SomethingElseInTheLogsPlaceLosesTheEventsWithoutWaiting) {
    // A FIFO would block both the start-up read and the append until a peer opened it.
    for (const char* kind : {"folder", "fifo"}) {
        SCOPED_TRACE(kind);
        TempFolder dir;
        const std::string file = dir / "analytics.jsonl";
        if (std::string(kind) == "folder")
            std::filesystem::create_directory(file);
        else
            ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
        LogCapture log;
        FileAnalytics analytics(dir.path());
        analytics.Initialize();
        analytics.ProgressionStart("1");
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        EXPECT_NE(
            log.Lines()[0].text.find(std::string(kind) == "folder" ? "it is a folder" : "not a regular file"),
            std::string::npos)
            << log.Lines()[0].text;
        // With no earlier log to read, the numbering still starts at 1 even though nothing can be
        // stored.
        EXPECT_EQ(analytics.Session(), 1);
    }
}

TEST(FileAnalytics, TheLogIsRotatedAtItsLimitAndSessionsCountOn) {
    TempFolder dir;
    const std::string file = dir / "analytics.jsonl", previous = dir / "analytics.jsonl.1";
    LogCapture log;
    const std::uint64_t limit = 600;  // about seven lines
    int lines = 0;
    // Each run writes four lines, and the clock starts at run * 100 so that the times of different
    // runs do not overlap.
    for (int run = 1; run <= 6; ++run) {
        FileAnalytics analytics(dir.path(), SteppingClock(run * 100, 1));
        // The limit has to be set before Initialize, which writes the first event of the run and
        // may already need to rotate.
        analytics.SetMaxBytes(limit);
        analytics.Initialize();
        for (int level = 0; level < 3; ++level) analytics.ProgressionStart(std::to_string(level));
        lines += 4;
        EXPECT_EQ(analytics.Session(), run);
        // The size is checked after each run and may not pass the limit, so rotation has to come
        // before the line that would cross it.
        EXPECT_LE(ReadFile(file).size(), limit);
    }
    // Rotated more than once, each time keeping only the one before; every kept line is whole.
    ASSERT_TRUE(Exists(previous));
    const std::vector<Json> kept = Lines(previous), current = Lines(file);
    // Six runs write 24 lines. After a single rotation the two files would still hold them all, so
    // a smaller sum proves that an older file was replaced.
    EXPECT_LT(kept.size() + current.size(), static_cast<std::size_t>(lines));
    ASSERT_FALSE(current.empty());
    for (const Json& line : kept) EXPECT_TRUE(line.is_object());
    for (const Json& line : current) EXPECT_TRUE(line.is_object());
    EXPECT_EQ(current.back()["session"], 6);
    EXPECT_EQ(current.back()["label"], "2");
    EXPECT_TRUE(log.Lines().empty());

    // Right after a rotation the log is empty: the previous one holds the number to go on from.
    WriteFile(file, "");
    // The current log was just emptied, so the 6 can only come from the rotated file, and this run
    // becomes 7.
    FileAnalytics next(dir.path());
    next.Initialize();
    EXPECT_EQ(next.Session(), 7);
}

TEST(FileAnalytics, AHugeLogIsReadOnlyAtItsEndAndRotatedAtTheFirstEvent) {
    // Sessions only grow down a log, so its end is enough to go on from: the 999s in front of
    // the last tail's worth of 41s are never read.
    TempFolder dir;
    const std::string file = dir / "analytics.jsonl";
    const auto line = [](int session) {
        return "{\"event\":\"initialize\",\"time\":\"1970-01-01T00:00:00.000Z\",\"session\":" +
               std::to_string(session) + "}\n";
    };
    std::string text;
    while (text.size() < 3 * FileAnalytics::kDefaultMaxBytes) text += line(999);
    // `end` counts the bytes of 41s added so far, and the loop goes on until they exceed
    // kTailBytes. The tail therefore starts inside the 41s, even if it cuts its first line in two.
    for (std::size_t end = 0; end <= FileAnalytics::kTailBytes; end += line(41).size()) text += line(41);
    WriteFile(file, text);
    LogCapture log;
    FileAnalytics analytics(dir.path(), SteppingClock(0, 1));
    analytics.Initialize();
    // 41 + 1 gives 42. Taking the highest number in the whole file would give 1000.
    EXPECT_EQ(analytics.Session(), 42);
    // The oversized log is moved aside unchanged, and the new file holds only this run's
    // "initialize".
    EXPECT_EQ(ReadFile(dir / "analytics.jsonl.1"), text);
    const std::vector<Json> lines = Lines(file);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["session"], 42);
    EXPECT_TRUE(log.Lines().empty());
}

TEST(Analytics, FacadeWritesIntoTheWorldsDataDirectory) {
    TempFolder dir;
    World world;  // the defaults, not the test fixture's recorders
    LogCapture log;
    // The folder is set before the first event, so the file backend writes there.
    world.Service<DataDirectory>().SetPath(dir.path());
    Analytics::Initialize();
    Analytics::ProgressionStart("7");
    std::vector<Json> lines = Lines(dir / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "initialize");
    EXPECT_EQ(lines[1]["event"], "progression_start");
    EXPECT_EQ(lines[1]["label"], "7");
    // The clock is the system's: a well-formed UTC time.
    const std::string time = lines[1]["time"];
    EXPECT_EQ(time.size(), 24u);
    EXPECT_EQ(time.back(), 'Z');
    EXPECT_TRUE(log.Lines().empty());
}

TEST(Analytics, RecordingBackendKeepsEveryCallInOrder) {
    TestWorld tw;
    // The service takes ownership of the recorder and hands back a reference, which stays usable
    // while this backend is installed.
    auto& rec = tw.world().Service<AnalyticsService>().SetBackend(std::make_unique<RecordingAnalytics>());
    using K = RecordingAnalytics::Kind;
    Analytics::Initialize();
    Analytics::ProgressionStart("3");
    Analytics::ProgressionComplete("3");
    Analytics::ProgressionStart("4");
    // The recorder keeps this repeated call, whereas the file backend ignores a second Initialize.
    // That lets a test see how often a caller really made it.
    Analytics::Initialize();
    EXPECT_EQ(rec.Events(), (std::vector<RecordingAnalytics::Event>{{K::Initialize, ""},
                                                                    {K::ProgressionStart, "3"},
                                                                    {K::ProgressionComplete, "3"},
                                                                    {K::ProgressionStart, "4"},
                                                                    {K::Initialize, ""}}));
    EXPECT_EQ(rec.Count(K::ProgressionStart, "3"), 1);
    EXPECT_EQ(rec.Count(K::ProgressionStart, "5"), 0);
    EXPECT_EQ(rec.Count(K::Initialize), 2);
}

}  // namespace
