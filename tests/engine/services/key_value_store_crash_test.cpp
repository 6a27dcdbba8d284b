// A writer killed at random moments must leave prefs.json holding either the previous or the next
// content, complete. The child writes in a tight loop and reports each finished write through a
// pipe; the parent kills it with SIGKILL after a random delay and reopens the store.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>

#include "engine/services/key_value_store.h"
#include "fixtures.h"

using namespace engine;
using namespace engine::testing;

namespace {

constexpr int kRounds = 12;
constexpr int kFillerKeys = 400;  // a file of several kilobytes, so a torn write would show
constexpr int kRoundStride = 10000000;

std::string FillerKey(int i) { return "filler-" + std::to_string(i); }

[[noreturn]] void RunWriter(const std::string& dir, int round, int reportFd) {
    KeyValueStore store(dir);
    for (int i = 0;; ++i) {
        store.SetInt("Counter", round * kRoundStride + i);  // one atomic write
        std::int32_t done = i;
        if (write(reportFd, &done, sizeof done) != static_cast<ssize_t>(sizeof done)) _exit(4);
    }
}

TEST(KeyValueStoreCrash, KilledWriterLeavesTheOldOrTheNewContent) {
    TempDir dir;
    {
        KeyValueStore seed(dir.path());
        for (int i = 0; i < kFillerKeys; ++i) seed.SetInt(FillerKey(i), i * 7 - 1000);
        seed.SetInt("Counter", -1);
    }
    std::mt19937 rng(20240531u);
    std::uniform_int_distribution<int> delayMicros(0, 30000);
    int expectedBefore = -1;  // what the file held before this round
    int roundsThatSawTheWriteInFlight = 0;

    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            RunWriter(dir.path(), round, fds[1]);
        }
        close(fds[1]);

        // Wait for the first finished write (so the child is inside its loop), then a random moment.
        std::int32_t last = -1;
        ASSERT_EQ(read(fds[0], &last, sizeof last), static_cast<ssize_t>(sizeof last));
        usleep(static_cast<useconds_t>(delayMicros(rng)));
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "writer stopped by itself, status " << status;
        std::int32_t value;
        while (read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value)) last = value;
        close(fds[0]);

        // The last reported write is on disk; the one in flight may or may not be.
        LogCapture log;
        KeyValueStore reopened(dir.path());
        EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0].text;
        const int counter = reopened.GetInt("Counter", -999);
        const int reported = round * kRoundStride + last;
        EXPECT_TRUE(counter == reported || counter == reported + 1)
            << "counter " << counter << ", last reported " << reported << ", before " << expectedBefore;
        if (counter == reported + 1) ++roundsThatSawTheWriteInFlight;
        EXPECT_EQ(static_cast<int>(reopened.Entries().size()), kFillerKeys + 1);
        for (int i = 0; i < kFillerKeys; ++i) ASSERT_EQ(reopened.GetInt(FillerKey(i), -999), i * 7 - 1000) << i;
        // Opening cleared the dead writer's temporary file; nothing was set aside.
        EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"prefs.json"});
        expectedBefore = counter;
    }
    RecordProperty("RoundsWithTheInFlightWriteVisible", roundsThatSawTheWriteInFlight);
}

// A writer killed by SIGKILL may still be dying when the next run opens the store, so its
// temporary file survives that opening; the next write of the new run clears it.
TEST(KeyValueStoreCrash, AWriterThatDiesAfterTheOpeningLosesItsTemporaryAtTheNextWrite) {
    TempDir dir;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        pause();
        _exit(0);
    }
    const std::string temp = dir.path() + "/" + KeyValueStore::kFileName + ".tmp-" + std::to_string(pid);
    WriteFile(temp, "{\"Counter\": 1");  // cut off mid-write

    KeyValueStore store(dir.path());  // the writer is still alive: its file is left alone
    EXPECT_EQ(ListDir(dir.path()).size(), 1u);
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);

    store.SetInt("Counter", 2);
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"prefs.json"});
}

}  // namespace
