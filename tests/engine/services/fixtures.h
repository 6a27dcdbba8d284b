// tests/engine/services/fixtures.h — whole-file helpers and log capture for the services tests
// (their folders are TempFolders, support/temp_folder.h).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "support/temp_folder.h"

namespace engine::testing {

// A file that cannot be opened reads as an empty string, so use Exists where missing and empty
// must be told apart.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces the whole content. Missing parent folders are not created, and a failed open goes
// unreported.
inline void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

// Looks at the entry itself without following links, so a dangling link counts as existing. An
// error gives false and does not throw.
inline bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

/// The names in `dir`, sorted.
inline std::vector<std::string> ListDir(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list, because the error code replaces the
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

/// Collects log lines for the life of the object.
class LogCapture {
public:
    // The pointer is kept because the destructor must remove the very sink that was added here.
    LogCapture() : sink_(std::make_shared<MemoryLogSink>()) { Log::AddSink(sink_); }
    ~LogCapture() { Log::RemoveSink(sink_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<MemoryLogSink::Line>& Lines() const { return sink_->Lines(); }
    void Clear() { sink_->Clear(); }

private:
    std::shared_ptr<MemoryLogSink> sink_;
};

}  // namespace engine::testing
