// engine/services/analytics.h — progression events through a replaceable backend.
//
// The game initialises analytics once at scene start and records a progression start and a
// progression complete, each with a text label (the level number in decimal). An AnalyticsBackend
// receives them: the default FileAnalytics appends one JSON line per event to
// `<data folder>/analytics.jsonl`, for example
//   {"event":"progression_start","label":"3","time":"2025-01-31T12:00:00.250Z","session":4}
// with "time" in UTC and "session" numbering the runs that wrote to the file (one more than the
// highest number already in it; the first is 1). RecordingAnalytics keeps the calls for tests.
// AnalyticsService holds the world's backend; Analytics is the static facade. Main thread only.
//
// FileAnalytics policy: events that arrive before Initialize are still written (nothing is lost),
// with one warning line in the log the first time; a second Initialize does nothing. A line torn
// by a crash is left alone and the next line starts on a fresh line, so every complete line stays
// parseable. A folder or file that cannot be written (a folder, a FIFO or a device in the log's
// place included; none is ever waited on) gives one error line; those events are lost.
//
// The log is bounded: a line that would take it past MaxBytes (1 MiB unless set) first renames it
// to `analytics.jsonl.1`, replacing the previous one, and starts a fresh file; so at most about
// twice the limit is kept. At start-up only the last kTailBytes of the log (or of the previous one,
// when the log is empty) are read to find the session number, so starting costs the same with any
// log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/world.h"

namespace engine {

class AnalyticsBackend {
public:
    virtual ~AnalyticsBackend() = default;
    /// Starts the session; the game calls it once, at scene start.
    virtual void Initialize() = 0;
    /// The player started the level `label`.
    virtual void ProgressionStart(std::string_view label) = 0;
    /// The player completed the level `label`.
    virtual void ProgressionComplete(std::string_view label) = 0;
};

/// Appends one JSON line per event to analytics.jsonl in a folder (created if missing).
class FileAnalytics final : public AnalyticsBackend {
public:
    static constexpr const char* kFileName = "analytics.jsonl";
    /// The previous log, kept at rotation.
    static constexpr const char* kPreviousFileName = "analytics.jsonl.1";
    /// The default size limit of the log, bytes.
    static constexpr std::uint64_t kDefaultMaxBytes = 1u << 20;
    /// How much of the log's end the session number is looked for in, bytes.
    static constexpr std::size_t kTailBytes = 64u << 10;
    /// Wall-clock time in seconds since 1970-01-01 UTC.
    using Clock = std::function<double()>;

    /// Writes into `directory`; `clock` defaults to the system clock. Nothing is touched on disk
    /// until the first event.
    explicit FileAnalytics(std::string directory, Clock clock = {});

    void Initialize() override;
    void ProgressionStart(std::string_view label) override;
    void ProgressionComplete(std::string_view label) override;

    const std::string& Directory() const { return directory_; }
    std::string FilePath() const { return directory_ + "/" + kFileName; }
    std::string PreviousFilePath() const { return directory_ + "/" + kPreviousFileName; }
    /// The size the log may reach before it is rotated.
    std::uint64_t MaxBytes() const { return maxBytes_; }
    void SetMaxBytes(std::uint64_t bytes) { maxBytes_ = bytes; }
    bool Initialized() const { return initialized_; }
    /// This session's number in the file; 0 before the first event.
    int Session() const { return session_; }

    /// `unixSeconds` as ISO-8601 UTC with milliseconds ("1970-01-01T00:00:00.000Z").
    static std::string FormatTime(double unixSeconds);

private:
    void Append(const char* event, std::string_view label, bool hasLabel);
    bool Prepare();

    std::string directory_;
    Clock clock_;
    bool initialized_ = false;
    bool prepared_ = false;
    bool needsNewline_ = false;
    bool warnedEarly_ = false;
    bool failed_ = false;
    int session_ = 0;
    std::uint64_t maxBytes_ = kDefaultMaxBytes;
};

/// Records every call in order, repeated Initialize calls included.
class RecordingAnalytics final : public AnalyticsBackend {
public:
    enum class Kind { Initialize, ProgressionStart, ProgressionComplete };
    struct Event {
        Kind kind;
        std::string label;  // empty for Initialize
        bool operator==(const Event&) const = default;
    };
    void Initialize() override { events_.push_back({Kind::Initialize, {}}); }
    void ProgressionStart(std::string_view label) override {
        events_.push_back({Kind::ProgressionStart, std::string(label)});
    }
    void ProgressionComplete(std::string_view label) override {
        events_.push_back({Kind::ProgressionComplete, std::string(label)});
    }

    const std::vector<Event>& Events() const { return events_; }
    /// How many events of `kind` carried `label`.
    int Count(Kind kind, std::string_view label = {}) const;
    void Clear() { events_.clear(); }

private:
    std::vector<Event> events_;
};

/// The world's analytics backend: a FileAnalytics in the world's DataDirectory (following a
/// change of that folder) until another backend is installed.
class AnalyticsService : public WorldService {
public:
    explicit AnalyticsService(World& world) : world_(world) {}
    AnalyticsBackend& Backend();
    /// Installs `backend` (owned from now on) and returns it, typed as given.
    template <class T>
    T& SetBackend(std::unique_ptr<T> backend) {
        T& ref = *backend;
        backend_ = std::move(backend);
        isDefault_ = false;
        return ref;
    }

private:
    World& world_;
    std::unique_ptr<AnalyticsBackend> backend_;
    std::string defaultPath_;
    bool isDefault_ = true;
};

/// Static facade over the current world's analytics backend; does nothing with no world.
class Analytics {
public:
    static void Initialize();
    static void ProgressionStart(std::string_view label);
    static void ProgressionComplete(std::string_view label);
};

}  // namespace engine
