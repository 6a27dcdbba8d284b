// The default data folder and folder creation.
#include "engine/services/data_directory.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {
// Picks the folder for persistent data and creates folders on request. An override wins; otherwise
// the path is worked out again on each call, or is empty while this process-wide flag is off.
// Path() creates nothing, so callers pass its result to EnsureDirectory, which refuses an empty
// name.
std::atomic<bool> defaultAllowed{true};
}  // namespace

const std::string& DataDirectory::Path() const {
    if (!override_.empty()) return override_;
    // Read again each time (the environment may change), into the same string.
    if (defaultAllowed.load())
        resolved_ = Default();
    else
        resolved_.clear();
    // The next call may rewrite this string, so a caller that watches for a change keeps its own
    // copy, as PrefsService::Store does.
    return resolved_;
}

void DataDirectory::SetDefaultAllowed(bool allowed) {
    defaultAllowed.store(allowed);
}

std::string DataDirectory::Default() {
    // The XDG rules ignore a relative XDG_DATA_HOME.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/stablehand";
    std::string home;
    if (const char* h = std::getenv("HOME"); h && h[0] != '\0') {
        home = h;
    } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] != '\0') {
        home = pw->pw_dir;
    }
    // With no home known, the result is relative and so depends on the working directory.
    if (home.empty()) return "stablehand-data";
    return home + "/.local/share/stablehand";
}

bool EnsureDirectory(const std::string& path, std::string* error) {
    if (path.empty()) {
        if (error) *error = "empty folder name";
        return false;
    }
    // Walk the path making each missing component, like mkdir -p.
    std::string partial;
    partial.reserve(path.size());
    // Runs one step past the end so that a last component without a trailing slash is made too:
    // "/a//b" makes "/a" at i = 2, skips the empty component at i = 3 and makes "/a//b" at i = 5.
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') {
            partial.push_back(path[i]);
            continue;
        }
        if (!partial.empty() && partial != "/" && partial.back() != '/') {
            struct stat st {};
            if (stat(partial.c_str(), &st) == 0) {
                if (!S_ISDIR(st.st_mode)) {
                    if (error) *error = partial + " exists and is not a folder";
                    return false;
                }
            } else if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
                // EEXIST does not get here: another process may have made the component between
                // the stat and the mkdir.
                if (error) *error = "cannot create " + partial + ": " + std::strerror(errno);
                return false;
            }
        }
        if (i < path.size()) partial.push_back('/');
    }
    return true;
}

}  // namespace engine
