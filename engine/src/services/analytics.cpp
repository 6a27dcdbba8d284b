// Analytics backends: the JSON-lines file and the recorder (see analytics.h).
#include "engine/services/analytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/services/data_directory.h"

namespace engine {

namespace {

double SystemSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

// An empty clock falls back to the system clock, so clock_ is callable in Append whether or not
// the caller passed one.
FileAnalytics::FileAnalytics(std::string directory, Clock clock)
    : directory_(std::move(directory)), clock_(clock ? std::move(clock) : Clock(SystemSeconds)) {}

std::string FileAnalytics::FormatTime(double unixSeconds) {
    double whole = std::floor(unixSeconds);
    auto millis = static_cast<int>(std::lround((unixSeconds - whole) * 1000.0));
    if (millis > 999) {
        whole += 1.0;
        millis = 0;
    }
    auto seconds = static_cast<std::time_t>(whole);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[96];  // room for any int the compiler can imagine in each field
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
    return buffer;
}

namespace {

// The highest session number on the complete lines of `text` (0 if none); a first line that may
// have been cut by where the text starts is skipped when `cut` is set.
int HighestSession(const std::string& text, bool cut) {
    int highest = 0;
    std::size_t start = 0;
    if (cut) {
        const std::size_t first = text.find('\n');
        start = first == std::string::npos ? text.size() : first + 1;
    }
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        auto line =
            nlohmann::ordered_json::parse(text.begin() + static_cast<std::ptrdiff_t>(start),
                                          text.begin() + static_cast<std::ptrdiff_t>(end), nullptr, false);
        if (line.is_object()) {
            auto it = line.find("session");
            if (it != line.end() && it->is_number_integer()) {
                auto value = it->get<std::int64_t>();
                if (value > highest && value < 1000000000) highest = static_cast<int>(value);
            }
        }
        start = end + 1;
    }
    return highest;
}

// Opens `path` without blocking and refuses anything but a regular file (a FIFO would otherwise
// block the opening until a peer appears). -1 with `error` set when it cannot be used.
int OpenRegular(const std::string& path, int flags, std::string& error) {
    const auto kind = [](const struct stat& st) {
        return S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
    };
    const int fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        // A folder refuses writing and a FIFO without a reader a non-blocking open: say what is there.
        const int err = errno;
        struct stat st {};
        error = stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) ? kind(st) : std::strerror(err);
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = kind(st);
        close(fd);
        return -1;
    }
    return fd;
}

// The last `FileAnalytics::kTailBytes` of the regular file `path` (all of it if shorter), and
// whether that is less than the whole file. False when the file is absent or unusable.
bool ReadTail(const std::string& path, std::string& out, bool& cut, std::string& error) {
    out.clear();
    cut = false;
    const int fd = OpenRegular(path, O_RDONLY, error);
    if (fd < 0) return false;
    struct stat st {};
    fstat(fd, &st);
    const off_t size = st.st_size;
    off_t from = size > static_cast<off_t>(FileAnalytics::kTailBytes)
                     ? size - static_cast<off_t>(FileAnalytics::kTailBytes)
                     : 0;
    cut = from > 0;
    out.resize(static_cast<std::size_t>(size - from));
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = pread(fd, out.data() + done, out.size() - done, from + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    out.resize(done);
    close(fd);
    return true;
}

}  // namespace

bool FileAnalytics::Prepare() {
    if (prepared_) return true;
    std::string error;
    if (!EnsureDirectory(directory_, &error)) {
        // Retried with the next event; logged once until a line gets written.
        if (!failed_)
            Log::Error("analytics: cannot use the data folder " + directory_ + ": " + error + "; event lost");
        failed_ = true;
        return false;
    }
    prepared_ = true;
    // Continue the session numbering: sessions only grow down a file, so the end of the log (or,
    // right after a rotation, of the previous one) holds the highest. Only that end is read, so
    // the start-up cost does not grow with the log. Lines that do not parse are skipped.
    std::string tail;
    bool cut = false;
    int highest = 0;
    if (ReadTail(FilePath(), tail, cut, error)) {
        needsNewline_ = !tail.empty() && tail.back() != '\n';
        highest = HighestSession(tail, cut);
    }
    if (highest == 0 && ReadTail(PreviousFilePath(), tail, cut, error)) highest = HighestSession(tail, cut);
    session_ = highest + 1;
    return true;
}

void FileAnalytics::Append(const char* event, std::string_view label, bool hasLabel) {
    if (!Prepare()) return;
    nlohmann::ordered_json line;
    line["event"] = event;
    if (hasLabel) line["label"] = std::string(label);
    line["time"] = FormatTime(clock_());
    line["session"] = session_;
    const std::string json = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);

    const std::string path = FilePath();
    std::string error;
    int fd = OpenRegular(path, O_WRONLY | O_APPEND | O_CREAT, error);
    if (fd >= 0) {
        // A log that has reached the limit becomes the previous one (replacing the one before),
        // and this line starts a fresh file.
        struct stat st {};
        if (fstat(fd, &st) == 0 && st.st_size > 0 &&
            static_cast<std::uint64_t>(st.st_size) + json.size() + 2 > maxBytes_) {
            close(fd);
            fd = -1;
            if (rename(path.c_str(), PreviousFilePath().c_str()) != 0) {
                error = "cannot rotate it to " + PreviousFilePath() + ": " + std::strerror(errno);
            } else {
                needsNewline_ = false;
                fd = OpenRegular(path, O_WRONLY | O_APPEND | O_CREAT, error);
            }
        }
    }
    bool ok = fd >= 0;
    if (ok) {
        std::string text;
        if (needsNewline_) text.push_back('\n');  // end a line torn by an earlier crash
        text += json;
        text.push_back('\n');
        // One write per line: with O_APPEND a line is never interleaved with another writer's.
        ssize_t n = write(fd, text.data(), text.size());
        if (n < 0) error = std::strerror(errno);
        ok = n == static_cast<ssize_t>(text.size());
        if (!ok && n >= 0) error = "short write";
        close(fd);
    }
    if (ok) {
        needsNewline_ = false;
        failed_ = false;
        return;
    }
    if (!failed_) Log::Error("analytics: cannot append to " + path + ": " + error + "; event lost");
    failed_ = true;
}

// Repeated calls record nothing more. The flag is set before the append, so an initialize event
// lost to a write error is not sent again by a second call.
void FileAnalytics::Initialize() {
    if (initialized_) return;
    initialized_ = true;
    Append("initialize", {}, false);
}

void FileAnalytics::ProgressionStart(std::string_view label) {
    // warnedEarly_ limits the warning to one per object, shared with ProgressionComplete; the
    // event itself is recorded either way.
    if (!initialized_ && !warnedEarly_) {
        warnedEarly_ = true;
        Log::Warning("analytics: an event arrived before Initialize; recording it anyway");
    }
    Append("progression_start", label, true);
}

void FileAnalytics::ProgressionComplete(std::string_view label) {
    if (!initialized_ && !warnedEarly_) {
        warnedEarly_ = true;
        Log::Warning("analytics: an event arrived before Initialize; recording it anyway");
    }
    Append("progression_complete", label, true);
}

int RecordingAnalytics::Count(Kind kind, std::string_view label) const {
    return static_cast<int>(std::count_if(
        events_.begin(), events_.end(), [&](const Event& e) { return e.kind == kind && e.label == label; }));
}

AnalyticsBackend& AnalyticsService::Backend() {
    // For the default backend the data folder is looked up on every call, so a changed path takes
    // effect with the next event. The old FileAnalytics is destroyed then, so callers must not
    // hold on to the returned reference.
    if (isDefault_) {
        std::string path = world_.Service<DataDirectory>().Path();
        if (!backend_ || path != defaultPath_) {
            backend_ = std::make_unique<FileAnalytics>(path);
            defaultPath_ = std::move(path);
        }
    }
    return *backend_;
}

void Analytics::Initialize() {
    // Without a current world the call does nothing, and the same holds for the two progression
    // calls below.
    if (World* world = World::Current()) world->Service<AnalyticsService>().Backend().Initialize();
}

void Analytics::ProgressionStart(std::string_view label) {
    if (World* world = World::Current()) world->Service<AnalyticsService>().Backend().ProgressionStart(label);
}

void Analytics::ProgressionComplete(std::string_view label) {
    if (World* world = World::Current())
        world->Service<AnalyticsService>().Backend().ProgressionComplete(label);
}

}  // namespace engine
