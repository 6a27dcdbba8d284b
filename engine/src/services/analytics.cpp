// Analytics backends: the JSON-lines file and the recorder (see analytics.h).
#include "engine/services/analytics.h"

#include <fcntl.h>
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
    // floor rather than truncation keeps the millisecond part non-negative before 1970: -0.25
    // gives whole = -1 and millis = 750, printed as 23:59:59.750 on 1969-12-31.
    double whole = std::floor(unixSeconds);
    auto millis = static_cast<int>(std::lround((unixSeconds - whole) * 1000.0));
    // Rounding can reach 1000, which would not fit the three-digit field, so it carries into the
    // seconds: 1.9996 gives whole = 1 and millis = 1000, and comes out as 00:00:02.000.
    if (millis > 999) {
        whole += 1.0;
        millis = 0;
    }
    auto seconds = static_cast<std::time_t>(whole);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[96];  // room for any int the compiler can imagine in each field
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
    return buffer;
}

// Runs ahead of each append but does its work once: after a success prepared_ short-circuits it,
// so the session number stays fixed for the life of this object. A failure leaves prepared_ unset,
// and the next event tries again.
bool FileAnalytics::Prepare() {
    if (prepared_) return true;
    std::string error;
    if (!EnsureDirectory(directory_, &error)) {
        // Retried with the next event; logged once until a line gets written.
        if (!failed_) Log::Error("analytics: cannot use the data folder " + directory_ + ": " + error + "; event lost");
        failed_ = true;
        return false;
    }
    prepared_ = true;
    // Continue the session numbering of the existing file; skip lines that do not parse.
    int highest = 0;
    // A file that cannot be opened, as on the first run, leaves highest at 0 and the session
    // becomes 1.
    if (std::FILE* f = std::fopen(FilePath().c_str(), "rb")) {
        std::string content;
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) content.append(buffer, n);
        std::fclose(f);
        // A last line without its newline was cut off. Append must end it first, or the next event
        // would be glued to it and neither would parse.
        needsNewline_ = !content.empty() && content.back() != '\n';
        std::size_t start = 0;
        while (start < content.size()) {
            std::size_t end = content.find('\n', start);
            if (end == std::string::npos) end = content.size();
            // The final false turns parse exceptions off, so a broken line yields a discarded
            // value that fails is_object below.
            auto line = nlohmann::json::parse(content.begin() + static_cast<std::ptrdiff_t>(start),
                                              content.begin() + static_cast<std::ptrdiff_t>(end), nullptr, false);
            if (line.is_object()) {
                auto it = line.find("session");
                if (it != line.end() && it->is_number_integer()) {
                    auto value = it->get<std::int64_t>();
                    // The upper bound keeps highest + 1 within int and stops one absurd number in
                    // the file from taking over the numbering. Sessions 1, 2 and 7 in the file
                    // make this one 8.
                    if (value > highest && value < 1000000000) highest = static_cast<int>(value);
                }
            }
            start = end + 1;
        }
    }
    session_ = highest + 1;
    return true;
}

void FileAnalytics::Append(const char* event, std::string_view label, bool hasLabel) {
    if (!Prepare()) return;
    // The ordered variant keeps keys in insertion order, so lines read event, label, time,
    // session.
    nlohmann::ordered_json line;
    line["event"] = event;
    if (hasLabel) line["label"] = std::string(label);
    line["time"] = FormatTime(clock_());
    line["session"] = session_;
    std::string text;
    if (needsNewline_) text.push_back('\n');  // end a line torn by an earlier crash
    // With the replace handler, a label holding invalid UTF-8 is written with replacement
    // characters instead of making dump throw.
    text += line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    text.push_back('\n');

    const std::string path = FilePath();
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    int err = errno;
    if (ok) {
        // One write per line: with O_APPEND a line is never interleaved with another writer's.
        ssize_t n = write(fd, text.data(), text.size());
        // Saved at once, because close may overwrite errno before the message below is built.
        err = errno;
        ok = n == static_cast<ssize_t>(text.size());
        close(fd);
    }
    if (ok) {
        // Both flags change only after a complete write, so a failed attempt keeps the pending
        // newline for the next event, and a later failure is logged again.
        needsNewline_ = false;
        failed_ = false;
        return;
    }
    if (!failed_) Log::Error("analytics: cannot append to " + path + ": " + std::strerror(err) + "; event lost");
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

// Counts events where both kind and label match exactly.
int RecordingAnalytics::Count(Kind kind, std::string_view label) const {
    return static_cast<int>(std::count_if(events_.begin(), events_.end(),
                                          [&](const Event& e) { return e.kind == kind && e.label == label; }));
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
    if (World* world = World::Current()) world->Service<AnalyticsService>().Backend().ProgressionComplete(label);
}

}  // namespace engine
