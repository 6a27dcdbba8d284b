// engine/services/key_value_store.h — the persistent store of named integers (prefs.json).
//
// KeyValueStore keeps string keys with 32-bit integer values in memory and mirrors them in
// `<folder>/prefs.json`, one JSON object such as {"CurrentLevelCount": 2, "LastLevelIndex": 1}.
// Every change is written at once and atomically: the new content goes to a temporary file in the
// same folder, is flushed to disk, renamed over prefs.json, and the folder is flushed; a process
// killed at any moment leaves either the old or the new file, never a mix. The temporary file is
// named prefs.json.tmp-<pid>, and its writer holds an exclusive flock() on it until it is renamed;
// Open and every write remove those that nobody holds locked (their writers died: the kernel drops
// the lock with the process, even before it is reaped, and whoever has its number since).
//
// Opening never fails the caller:
// - no file: the store starts empty (first run);
// - a file that cannot be read, is not JSON, or is not a JSON object: one error line in the log,
//   the file is moved aside to prefs.json.corrupt-<n> (the first free n from 1) so that nothing is
//   lost, and the store starts empty;
// - an object with some values that are not 32-bit integers (strings, booleans, null, arrays,
//   objects, fractions, integers out of range): those keys are dropped with one warning line that
//   names them and their values; the rest is kept. The file as it was is copied to the next free
//   prefs.json.corrupt-<n> and the store's file is written again at once without the dropped keys
//   (no copy could be made: the warning says so and the file stays until the next write).
//   A number with an integral value (2.0) counts as that integer.
// A write that fails (full disk, read-only folder) keeps the value in memory and logs one error;
// further failures stay quiet until a write succeeds again.
//
// Mirror: where files reach the disk only some time after they are written (the web page, whose
// files live in the browser's database and are stored asynchronously), a host installs a mirror
// with SetMirror: a synchronous copy of prefs.json that each write also goes to before it returns.
// A write counts as successful only once its mirror copy is made. The host puts the mirror's copy
// back in place of prefs.json before the store opens, so a damaged copy is treated as a damaged
// file.
//
// PrefsService is the world's store, opened on first use in the world's DataDirectory (reopened if
// that path changes). Prefs is the static facade game code calls. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/world.h"

namespace engine {

class KeyValueStore {
public:
    /// File name of the store inside its folder.
    static constexpr const char* kFileName = "prefs.json";

    /// An empty store bound to no folder: changes stay in memory until Open.
    KeyValueStore() = default;
    /// Opens the store of `directory` (see Open).
    explicit KeyValueStore(const std::string& directory) { Open(directory); }

    /// Binds the store to `directory`, creating the folder if missing, and loads prefs.json from
    /// it (replacing what the store held). False when the folder could not be created (logged);
    /// the store is then bound anyway and retries on each write.
    bool Open(const std::string& directory);
    /// The bound folder; empty when unbound.
    const std::string& Directory() const { return directory_; }
    /// The full path of prefs.json; empty when unbound.
    std::string FilePath() const;

    /// The value of `key`, or `defaultValue` when absent.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    /// Sets `key` and writes the file if the value changed (or the key was new).
    void SetInt(std::string_view key, int value);
    bool HasKey(std::string_view key) const;
    /// Removes `key` and writes the file if it was present.
    void DeleteKey(std::string_view key);
    /// Removes every key and writes the file.
    void DeleteAll();
    /// Writes the current content now. True on success (or when unbound: nothing to write).
    bool Save();

    /// Every key and value, sorted by key.
    const std::map<std::string, int, std::less<>>& Entries() const { return values_; }

    /// Receives the path and new text of prefs.json after each write to the file; returns false
    /// (and sets `error`) when the copy could not be made, which fails the write.
    using Mirror = std::function<bool(const std::string& path, const std::string& text, std::string& error)>;
    /// Installs the mirror of every store in the process (an empty function removes it).
    static void SetMirror(Mirror mirror);

private:
    void Load();
    bool Write();

    std::string directory_;
    std::map<std::string, int, std::less<>> values_;
    bool lastWriteFailed_ = false;
};

/// The current world's key-value store, bound to its DataDirectory.
class PrefsService : public WorldService {
public:
    explicit PrefsService(World& world) : world_(world) {}
    /// The store, opened (or reopened) in the world's data folder as needed.
    KeyValueStore& Store();

private:
    World& world_;
    KeyValueStore store_;
    std::string openedAt_;
    bool opened_ = false;
};

/// Static facade over the current world's PrefsService. With no world, reads give the default
/// and writes do nothing.
class Prefs {
public:
    static int GetInt(std::string_view key, int defaultValue = 0);
    static void SetInt(std::string_view key, int value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    /// Changes are already written; this writes again (for example after a failed write).
    static bool Save();
};

}  // namespace engine
