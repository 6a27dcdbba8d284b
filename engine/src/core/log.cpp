#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {
using SinkList = std::vector<std::shared_ptr<LogSink>>;

// The sinks are an immutable list replaced as a whole when one is added or removed, so a write
// holds the list it started with (a sink may add or remove sinks while writing) without copying
// it: a line costs no allocation, which keeps a game that logs every frame allocation-free.
struct LogState {
    std::shared_ptr<const SinkList> sinks = std::make_shared<const SinkList>();
    bool muted = false;
    LogLevel level = LogLevel::Info;
};
LogState& State() {
    static LogState s;
    return s;
}

const char* AnsiFor(std::string_view colour) {
    if (colour == "red") return "\x1b[31m";
    if (colour == "green") return "\x1b[32m";
    if (colour == "yellow") return "\x1b[33m";
    if (colour == "blue") return "\x1b[34m";
    if (colour == "magenta") return "\x1b[35m";
    if (colour == "cyan") return "\x1b[36m";
    if (colour == "white") return "\x1b[37m";
    if (colour == "black" || colour == "grey" || colour == "gray") return "\x1b[90m";
    if (colour == "orange") return "\x1b[38;5;208m";
    return "\x1b[39m";
}

const char* LevelPrefix(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug: ";
        case LogLevel::Warning:
            return "warning: ";
        case LogLevel::Error:
            return "error: ";
        case LogLevel::Info:
            break;
    }
    return "";
}
}  // namespace

void Log::Debug(std::string_view line) {
    Write(LogLevel::Debug, line);
}
void Log::Info(std::string_view line) {
    Write(LogLevel::Info, line);
}
void Log::Warning(std::string_view line) {
    Write(LogLevel::Warning, line);
}
void Log::Error(std::string_view line) {
    Write(LogLevel::Error, line);
}

void Log::Write(LogLevel level, std::string_view line) {
    LogState& s = State();
    if (s.muted || level < s.level) return;
    if (s.sinks->empty()) {
        static ConsoleLogSink fallback(false);
        fallback.Write(level, line);
        return;
    }
    // Sinks removed by a sink during this write still get this line; sinks added get the next.
    const std::shared_ptr<const SinkList> sinks = s.sinks;
    for (const auto& sink : *sinks) sink->Write(level, line);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    if (!sink) return;
    LogState& s = State();
    auto next = std::make_shared<SinkList>(*s.sinks);
    next->push_back(std::move(sink));
    s.sinks = std::move(next);
}
void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    LogState& s = State();
    auto next = std::make_shared<SinkList>(*s.sinks);
    std::erase(*next, sink);
    s.sinks = std::move(next);
}
void Log::SetMuted(bool muted) {
    State().muted = muted;
}
void Log::SetLevel(LogLevel level) {
    State().level = level;
}
LogLevel Log::Level() {
    return State().level;
}
bool Log::Enabled(LogLevel level) {
    const LogState& s = State();
    return !s.muted && level >= s.level;
}

ConsoleLogSink::ConsoleLogSink(bool useColours) : useColours_(useColours) {}

std::string ConsoleLogSink::Render(std::string_view line, bool useColours) {
    std::string out;
    RenderInto(out, line, useColours);
    return out;
}

void ConsoleLogSink::RenderInto(std::string& out, std::string_view line, bool useColours) {
    out.clear();
    out.reserve(line.size() + 16);
    std::size_t i = 0;
    int depth = 0;
    while (i < line.size()) {
        if (line.compare(i, 7, "<color=") == 0) {
            std::size_t close = line.find('>', i);
            if (close != std::string_view::npos) {
                std::string_view colour = line.substr(i + 7, close - i - 7);
                if (!colour.empty() && (colour.front() == '"' || colour.front() == '\''))
                    colour.remove_prefix(1);
                if (!colour.empty() && (colour.back() == '"' || colour.back() == '\''))
                    colour.remove_suffix(1);
                if (useColours) out += AnsiFor(colour);
                ++depth;
                i = close + 1;
                continue;
            }
        }
        if (depth > 0 && line.compare(i, 8, "</color>") == 0) {
            --depth;
            if (useColours) out += "\x1b[0m";
            i += 8;
            continue;
        }
        out += line[i++];
    }
    if (useColours && depth > 0) out += "\x1b[0m";
}

void ConsoleLogSink::Write(LogLevel level, std::string_view line) {
    // Rendered into a buffer kept between lines: a game that logs every frame (the hoof stage
    // does) costs no allocation here once the buffer has grown to its longest line.
    RenderInto(buffer_, line, useColours_);
    std::fprintf(stderr, "%s%s\n", LevelPrefix(level), buffer_.c_str());
}

FileLogSink::FileLogSink(const std::string& path) : file_(std::fopen(path.c_str(), "a")) {}
FileLogSink::~FileLogSink() {
    if (file_) std::fclose(file_);
}
void FileLogSink::Write(LogLevel level, std::string_view line) {
    if (!file_) return;
    std::fprintf(file_, "%s%.*s\n", LevelPrefix(level), static_cast<int>(line.size()), line.data());
    std::fflush(file_);
}

bool MemoryLogSink::Contains(std::string_view text) const {
    return Count(text) > 0;
}
int MemoryLogSink::Count(std::string_view text) const {
    return static_cast<int>(std::count_if(
        lines_.begin(), lines_.end(), [&](const Line& l) { return l.text.find(text) != std::string::npos; }));
}

}  // namespace engine
