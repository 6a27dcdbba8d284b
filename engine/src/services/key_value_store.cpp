// The key-value store: loading with recovery, and atomic writes (see key_value_store.h).
#include "engine/services/key_value_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "engine/core/file.h"
#include "engine/core/log.h"
#include "engine/services/data_directory.h"

namespace engine {

namespace {

using Json = nlohmann::json;

// Followed by the writer's process id. RemoveStaleTemporaries parses that id back out of the name,
// so Write and the cleanup must agree on this form.
constexpr const char* kTempInfix = ".tmp-";
constexpr const char* kCorruptInfix = ".corrupt-";

KeyValueStore::Mirror& InstalledMirror() {
    static KeyValueStore::Mirror mirror;
    return mirror;
}

std::string ErrnoText(int err) {
    return std::strerror(err);
}

// Reads the whole file. 1: read; 0: absent; -1: exists but cannot be read (`error` set). A FIFO or
// a device in the file's place is refused without blocking on it.
int ReadWholeFile(const std::string& path, std::string& out, std::string& error) {
    switch (ReadFile(path, out, error)) {
        case ReadFileResult::Read:
            return 1;
        case ReadFileResult::Missing:
            return 0;
        case ReadFileResult::Refused:
            break;
    }
    return -1;
}

// write may take only part of the data, so the loop goes on from where it stopped: if 4096 of 5000
// bytes are taken, the next call offers the remaining 904. An interrupted call is repeated.
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool PathExists(const std::string& path) {
    struct stat st {};
    // lstat makes a dangling link count as present, and an error other than ENOENT counts as
    // present too, so in doubt MoveAside picks another name.
    return lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// Moves a damaged file out of the way under the first free name; returns that name, or empty.
std::string MoveAside(const std::string& path) {
    for (int n = 1; n < 10000; ++n) {
        std::string candidate = path + kCorruptInfix + std::to_string(n);
        // rename replaces an existing target, so this check is what preserves earlier damaged
        // copies: with .corrupt-1 taken, the file goes to .corrupt-2.
        if (PathExists(candidate)) continue;
        if (rename(path.c_str(), candidate.c_str()) == 0) return candidate;
        return {};
    }
    return {};
}

// Writes `text` under the first free name beside `path` (as MoveAside names it), synced to disk;
// returns that name, or empty (errno set).
std::string CopyAside(const std::string& path, const std::string& text) {
    for (int n = 1; n < 10000; ++n) {
        std::string candidate = path + kCorruptInfix + std::to_string(n);
        int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return {};
        }
        bool ok = WriteAll(fd, text) && fsync(fd) == 0;
        int err = errno;
        if (close(fd) != 0 && ok) {
            ok = false;
            err = errno;
        }
        if (!ok) {
            unlink(candidate.c_str());
            errno = err;
            return {};
        }
        return candidate;
    }
    errno = EEXIST;
    return {};
}

// True if `fd` is still the file at `path` (not unlinked or replaced since it was opened).
bool IsFileAt(int fd, const std::string& path) {
    struct stat opened {};
    struct stat named {};
    return fstat(fd, &opened) == 0 && stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

int LockFile(int fd, int operation) {
    int result;
    do {
        result = flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

// Creates (or truncates) the temporary file at `temp` and takes the writer's lock on it, which marks
// the file as being written for as long as this process holds it open: a cleaner in another process
// removes only temporaries that nobody holds locked. Returns the descriptor, or -1 (errno set).
int OpenLockedTemporary(const std::string& temp) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) return -1;
        if (LockFile(fd, LOCK_EX) != 0) {
            int err = errno;
            close(fd);
            errno = err;
            return -1;
        }
        // A cleaner may have taken the file for a dead writer's and unlinked it between the open
        // and the lock: writing into it would be lost, so open the name again.
        if (IsFileAt(fd, temp)) return fd;
        close(fd);
    }
    errno = EAGAIN;
    return -1;
}

// Removes temporary files left by writers that died before renaming. A writer holds its lock on
// the file until it is closed, and the kernel drops the lock when the process dies, so a file that
// can be locked has no writer: this holds for a writer that is a zombie not reaped yet, and for a
// name whose number now belongs to another process.
void RemoveStaleTemporaries(const std::string& directory) {
    DIR* dir = opendir(directory.c_str());
    if (!dir) return;
    const std::string prefix = std::string(KeyValueStore::kFileName) + kTempInfix;
    while (const dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        char* end = nullptr;
        long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
        if (!end || *end != '\0' || pid <= 0 || pid > std::numeric_limits<pid_t>::max()) continue;
        const std::string path = directory + "/" + name;
        int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // Held by a live writer: leave it. Unlinked only while locked, and only if the name still
        // leads to the locked file, so a writer that opened it meanwhile sees the loss and retries.
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && LockFile(fd, LOCK_EX | LOCK_NB) == 0 &&
            IsFileAt(fd, path))
            unlink(path.c_str());
        close(fd);
    }
    closedir(dir);
}

// The value of `v` as a 32-bit integer, if it is one.
bool AsInt(const Json& v, int& out) {
    constexpr auto kMin = std::numeric_limits<int>::min();
    constexpr auto kMax = std::numeric_limits<int>::max();
    // Unsigned goes first because is_number_integer is true for it as well, and reading a huge
    // unsigned value as int64 could wrap into the accepted range: 18446744073709551615 would
    // become -1.
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(kMax)) return false;
        out = static_cast<int>(u);
        return true;
    }
    if (v.is_number_integer()) {
        auto i = v.get<std::int64_t>();
        if (i < kMin || i > kMax) return false;
        out = static_cast<int>(i);
        return true;
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        // All checks come before the cast, since converting an out-of-range double to int is
        // undefined. 3.0 is accepted as 3, while 3.5 is refused.
        if (!std::isfinite(d) || d != std::floor(d) || d < kMin || d > kMax) return false;
        out = static_cast<int>(d);
        return true;
    }
    return false;
}

std::string Shorten(std::string text, std::size_t max) {
    if (text.size() > max) {
        text.resize(max);
        text += "...";
    }
    return text;
}

// A dropped value for the warning: scalars as written (shortened), arrays and objects only by
// kind and size, since printing them would walk their nesting, which a damaged file may take
// arbitrarily deep.
std::string Describe(const Json& v) {
    if (v.is_array()) return "an array of " + std::to_string(v.size());
    if (v.is_object()) return "an object of " + std::to_string(v.size());
    return Shorten(v.dump(-1, ' ', false, Json::error_handler_t::replace), 40);
}

}  // namespace

void KeyValueStore::SetMirror(Mirror mirror) {
    InstalledMirror() = std::move(mirror);
}

std::string KeyValueStore::FilePath() const {
    // An empty path marks a store that has no folder and lives in memory only.
    if (directory_.empty()) return {};
    return directory_ + "/" + kFileName;
}

bool KeyValueStore::Open(const std::string& directory) {
    directory_ = directory;
    // Old values go before the folder is tried, so a failed open cannot show the previous folder's
    // data. directory_ keeps the new path even then, and each later Write tries to create it
    // again.
    values_.clear();
    lastWriteFailed_ = false;
    std::string error;
    if (!EnsureDirectory(directory_, &error)) {
        Log::Error("prefs: cannot use the data folder " + directory_ + ": " + error +
                   "; starting with an empty store");
        return false;
    }
    RemoveStaleTemporaries(directory_);
    Load();
    return true;
}

void KeyValueStore::Load() {
    const std::string path = FilePath();
    std::string text, error;
    int read = ReadWholeFile(path, text, error);
    if (read == 0) return;

    std::string problem;
    Json root;
    if (read < 0) {
        problem = "cannot be read (" + error + ")";
    } else {
        root = Json::parse(text, nullptr, /*allow_exceptions=*/false);
        if (root.is_discarded())
            problem = "is not valid JSON (" + std::to_string(text.size()) + " bytes)";
        else if (!root.is_object())
            problem = std::string("holds a JSON ") + root.type_name() + ", not an object";
    }
    if (!problem.empty()) {
        std::string aside = MoveAside(path);
        std::string kept =
            aside.empty() ? "could not move it aside (" + ErrnoText(errno) + ")" : "moved it to " + aside;
        Log::Error("prefs: " + path + " " + problem + "; " + kept + " and started with an empty store");
        return;
    }

    std::string dropped;
    for (auto it = root.begin(); it != root.end(); ++it) {
        int value = 0;
        if (AsInt(it.value(), value)) {
            values_[it.key()] = value;
        } else {
            if (!dropped.empty()) dropped += ", ";
            dropped += "\"" + it.key() + "\": " + Describe(it.value());
        }
    }
    if (dropped.empty()) return;
    // The next write would lose what was dropped: the file as it was is kept beside the store
    // first, then the store's file is rewritten with what was kept, so that the copy is made once.
    const std::string aside = CopyAside(path, text);
    const std::string kept = aside.empty() ? "could not keep a copy of the file (" + ErrnoText(errno) + ")"
                                           : "kept the file as it was in " + aside;
    Log::Warning("prefs: " + path + ": ignored values that are not 32-bit integers: " + dropped + "; " +
                 kept);
    if (!aside.empty()) Write();
}

int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void KeyValueStore::SetInt(std::string_view key, int value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        // An unchanged value skips the write; any other call rewrites the whole file before
        // returning.
        if (it->second == value) return;
        it->second = value;
    } else {
        values_.emplace(std::string(key), value);
    }
    Write();
}

bool KeyValueStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void KeyValueStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    Write();
}

// Writes even when the store was already empty, so the file ends up holding an empty object.
void KeyValueStore::DeleteAll() {
    values_.clear();
    Write();
}

bool KeyValueStore::Save() {
    return Write();
}

bool KeyValueStore::Write() {
    if (directory_.empty()) return true;
    const std::string path = FilePath();
    const std::string temp = path + kTempInfix + std::to_string(getpid());

    Json root = Json::object();
    for (const auto& [key, value] : values_) root[key] = value;
    const std::string text = root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";

    std::string error;
    bool ok = EnsureDirectory(directory_, &error);
    if (ok) {
        int fd = OpenLockedTemporary(temp);
        if (fd < 0) {
            ok = false;
            error = "cannot create " + temp + ": " + ErrnoText(errno);
        } else {
            // Content reaches the disk before the rename makes it the store.
            if (!WriteAll(fd, text) || fsync(fd) != 0) {
                ok = false;
                error = "cannot write " + temp + ": " + ErrnoText(errno);
            }
            // Renamed (or removed) while still open, so the writer's lock covers the file until
            // it is no longer a temporary.
            if (ok && rename(temp.c_str(), path.c_str()) != 0) {
                ok = false;
                error = "cannot rename " + temp + " to " + path + ": " + ErrnoText(errno);
            }
            if (!ok) unlink(temp.c_str());
            close(fd);
        }
    }
    if (ok && InstalledMirror()) {
        std::string mirrorError;
        if (!InstalledMirror()(path, text, mirrorError)) {
            ok = false;
            error = "cannot keep its copy: " + mirrorError;
        }
    }
    if (ok) {
        // Make the rename itself durable; some file systems cannot sync a folder, which is harmless.
        int dirFd = open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            fsync(dirFd);
            close(dirFd);
        }
        // A writer killed while this store was opening may have been still dying then; its
        // temporary file goes now (one read of the folder, once per write).
        RemoveStaleTemporaries(directory_);
        lastWriteFailed_ = false;
        return true;
    }
    if (!lastWriteFailed_)
        Log::Error("prefs: saving failed, values are kept in memory only (" + error +
                   "); further failures are not logged until a save succeeds");
    lastWriteFailed_ = true;
    return false;
}

KeyValueStore& PrefsService::Store() {
    const std::string& path = world_.Service<DataDirectory>().Path();
    if (!opened_ || path != openedAt_) {
        openedAt_ = path;
        store_.Open(openedAt_);
        opened_ = true;
    }
    return store_;
}

namespace {
// Gives null without a current world. The Prefs calls then fall back: reads return the default,
// changes are ignored, and Save reports false.
KeyValueStore* CurrentStore() {
    World* world = World::Current();
    return world ? &world->Service<PrefsService>().Store() : nullptr;
}
}  // namespace

int Prefs::GetInt(std::string_view key, int defaultValue) {
    KeyValueStore* store = CurrentStore();
    return store ? store->GetInt(key, defaultValue) : defaultValue;
}

void Prefs::SetInt(std::string_view key, int value) {
    if (KeyValueStore* store = CurrentStore()) store->SetInt(key, value);
}

bool Prefs::HasKey(std::string_view key) {
    KeyValueStore* store = CurrentStore();
    return store && store->HasKey(key);
}

void Prefs::DeleteKey(std::string_view key) {
    if (KeyValueStore* store = CurrentStore()) store->DeleteKey(key);
}

void Prefs::DeleteAll() {
    if (KeyValueStore* store = CurrentStore()) store->DeleteAll();
}

bool Prefs::Save() {
    KeyValueStore* store = CurrentStore();
    return store ? store->Save() : false;
}

}  // namespace engine
