// engine/services/data_directory.h — where a world keeps its persistent files.
//
// The key-value store (prefs.json) and the analytics log (analytics.jsonl) live in one folder:
// $XDG_DATA_HOME/stablehand when XDG_DATA_HOME is an absolute path, else
// $HOME/.local/share/stablehand. The host overrides it per world (the --data-dir option; tests
// point it at a temporary folder) before or after the services are first used: they follow a
// change on their next access. Folders are created when first written to, not here.
// Test programs turn the default off (SetDefaultAllowed): a world given no folder of its own then
// keeps its store and log in memory (with one error line) and never reaches the user's files.
#pragma once

#include <string>

#include "engine/core/world.h"

namespace engine {

class DataDirectory : public WorldService {
public:
    explicit DataDirectory(World&) {}

    /// The folder in use: the override if set, else Default() if allowed, else empty (nothing is
    /// written then). The reference holds until the next call.
    const std::string& Path() const;
    /// Overrides the folder; an empty path returns to the default.
    void SetPath(std::string path) { override_ = std::move(path); }
    /// The default folder from the environment (read on each call).
    static std::string Default();
    /// Whether worlds without an override may use Default(), for the whole process (default: yes).
    static void SetDefaultAllowed(bool allowed);

private:
    std::string override_;
    mutable std::string resolved_;  // Path() without an override: asked for each frame, so kept
};

/// Creates `path` and its missing parents. False (with `error` set) if it cannot be made a folder.
bool EnsureDirectory(const std::string& path, std::string* error);

}  // namespace engine
