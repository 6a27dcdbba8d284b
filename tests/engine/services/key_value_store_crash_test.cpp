// A writer killed at random moments must leave prefs.json holding either the previous or the next
// content, complete. The child writes in a tight loop and reports each finished write through a
// pipe; the parent kills it with SIGKILL after a random delay and reopens the store.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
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

std::string FillerKey(int i) {
    return "filler-" + std::to_string(i);
}

[[noreturn]] void RunWriter(const std::string& dir, int round, int reportFd) {
    KeyValueStore store(dir);
    for (int i = 0;; ++i) {
        store.SetInt("Counter", round * kRoundStride + i);  // one atomic write
        std::int32_t done = i;
        if (write(reportFd, &done, sizeof done) != static_cast<ssize_t>(sizeof done)) _exit(4);
    }
}

TEST(KeyValueStoreCrash, KilledWriterLeavesTheOldOrTheNewContent) {
    TempFolder dir;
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
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "writer stopped by itself, status " << status;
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
        for (int i = 0; i < kFillerKeys; ++i)
            ASSERT_EQ(reopened.GetInt(FillerKey(i), -999), i * 7 - 1000) << i;
        // Opening cleared the dead writer's temporary file; nothing was set aside.
        EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"prefs.json"});
        expectedBefore = counter;
    }
    RecordProperty("RoundsWithTheInFlightWriteVisible", roundsThatSawTheWriteInFlight);
}

std::string TemporaryOf(const std::string& dir, pid_t pid) {
    return dir + "/" + KeyValueStore::kFileName + ".tmp-" + std::to_string(pid);
}

// A writer cut off mid-write: a child that holds the writer's lock on its temporary file, as a
// write in progress does, reports that through `readyFd` and waits to be killed.
pid_t StartWriterCutOffMidWrite(const std::string& dir, int readyFd) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    int fd = open(TemporaryOf(dir, getpid()).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(3);
    const std::string partial = "{\"Counter\": 1";
    if (write(fd, partial.data(), partial.size()) != static_cast<ssize_t>(partial.size())) _exit(3);
    if (write(readyFd, "x", 1) != 1) _exit(3);
    pause();
    _exit(0);
}

// Only a live writer keeps its temporary file. A writer killed by SIGKILL may still be dying when
// the next run opens the store, so its file survives that opening; once it is dead, even as a
// zombie nobody has reaped yet, the next write clears it. A file whose number belongs to a running
// process that is not writing it (numbers are reused) is a leftover too.
TEST(KeyValueStoreCrash, OnlyATemporaryHeldByALiveWriterSurvives) {
    TempFolder dir;
    WriteFile(TemporaryOf(dir.path(), getppid()), "{\"Counter\": 0");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = StartWriterCutOffMidWrite(dir.path(), ready[1]);
    ASSERT_GE(pid, 0);
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the writer did not start";
    close(ready[0]);

    KeyValueStore store(dir.path());
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"prefs.json.tmp-" + std::to_string(pid)})
        << "the live writer's file stays, the one of a process that is not writing goes";

    ASSERT_EQ(kill(pid, SIGKILL), 0);
    siginfo_t info{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);  // a zombie now
    ASSERT_EQ(kill(pid, 0), 0) << "an unreaped writer still has its number";
    store.SetInt("Counter", 2);
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"prefs.json"});
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
}

}  // namespace
