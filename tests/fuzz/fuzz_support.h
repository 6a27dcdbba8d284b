// tests/fuzz/fuzz_support.h — what the fuzz targets share: a private folder for files they read
// back, quiet logs, and a way to stop on a broken promise that the sanitizers cannot see.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/log.h"

namespace fuzz {

/// A fresh folder for this process, removed at exit: in memory (/dev/shm) where there is one, since
/// the store syncs every write to disk, else under the system's temporary folder.
inline const std::string& ScratchDir() {
    static const std::string dir = [] {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "stablehand-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        static std::string removeAtExit;
        removeAtExit = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(removeAtExit, ignored);
        });
        return pattern;
    }();
    return dir;
}

/// Empties `dir` (creating it if needed) without removing the folder itself.
inline void EmptyDir(const std::string& dir) {
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    for (const auto& entry : std::filesystem::directory_iterator(dir, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

inline void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Stops the run as a finding: the reader broke a promise of its own (no sanitizer sees that).
[[noreturn]] inline void Broken(const std::string& what) {
    std::fprintf(stderr, "fuzz: broken promise: %s\n", what.c_str());
    std::abort();
}

/// Logs stay silent: a line per input would only measure the console.
inline void Quiet() {
    engine::Log::SetMuted(true);
}

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
