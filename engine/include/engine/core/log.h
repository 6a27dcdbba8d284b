// engine/core/log.h — the engine's log.
//
// Debug, information, warning and error lines go to every installed sink: the console (rich-text colour
// tags such as <color=red>..</color> become terminal colours there, the text is otherwise
// verbatim), a file, or memory (tests). With no sink installed, lines go to standard error.
// Lines below the log's level (Info unless SetLevel says otherwise) go nowhere: debug lines, such
// as one written every frame, cost only the Enabled check unless debugging is asked for.
// Process-wide and main-thread only, like the rest of the engine.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// In rising order of importance.
enum class LogLevel { Debug, Info, Warning, Error };

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view line) = 0;
};

class Log {
public:
    static void Debug(std::string_view line);
    static void Info(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);
    static void Write(LogLevel level, std::string_view line);

    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    /// When set, lines go to no sink and not to standard error (the --quiet option).
    static void SetMuted(bool muted);
    /// Lines of a lower level than `level` are dropped (default LogLevel::Info).
    static void SetLevel(LogLevel level);
    static LogLevel Level();
    /// True when a line of `level` would reach the sinks: check it before building a costly line.
    static bool Enabled(LogLevel level);
};

/// Writes to standard error (or a given stream), turning colour tags into ANSI colours when asked.
class ConsoleLogSink final : public LogSink {
public:
    explicit ConsoleLogSink(bool useColours);
    void Write(LogLevel level, std::string_view line) override;
    /// The line with colour tags replaced by ANSI escapes (useColours) or removed.
    static std::string Render(std::string_view line, bool useColours);

private:
    static void RenderInto(std::string& out, std::string_view line, bool useColours);
    bool useColours_;
    std::string buffer_;  // the rendered line, reused from one line to the next
};

/// Appends lines to a file, flushing each one so that a crash loses nothing written before it.
class FileLogSink final : public LogSink {
public:
    explicit FileLogSink(const std::string& path);
    ~FileLogSink() override;
    FileLogSink(const FileLogSink&) = delete;
    FileLogSink& operator=(const FileLogSink&) = delete;
    bool IsOpen() const { return file_ != nullptr; }
    void Write(LogLevel level, std::string_view line) override;

private:
    std::FILE* file_ = nullptr;
};

/// Keeps lines in memory, verbatim; for tests and the script runner's expect-log.
class MemoryLogSink final : public LogSink {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    void Write(LogLevel level, std::string_view line) override {
        lines_.push_back({level, std::string(line)});
    }
    const std::vector<Line>& Lines() const { return lines_; }
    /// True if some line contains `text`.
    bool Contains(std::string_view text) const;
    /// How many lines contain `text`.
    int Count(std::string_view text) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
};

}  // namespace engine
