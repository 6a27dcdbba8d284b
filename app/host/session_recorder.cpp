/*
 * Turns a running session into a text script: Open writes a commented header, after which input
 * events, resizes and frame times each become a line in the order they arrive. Pointer and key
 * events come in through an observer registered on the world, while ScreenSize and Frame are
 * called directly. Both paths write to one shared Output, so closing it silences them together.
 */
#include "host/session_recorder.h"

#include <cerrno>
#include <cstring>

#include "engine/core/world.h"
#include "engine/platform/input.h"

namespace app {

SessionRecorder::~SessionRecorder() {
    Close();
}

bool SessionRecorder::Open(const std::string& path, engine::World& world, unsigned long long seed,
                           const std::string& dataDir, const std::string& store, std::string& error) {
    // A second Open ends the earlier recording first, so a failure below leaves the recorder
    // closed.
    Close();
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        error = "cannot write the recording " + path + ": " + std::strerror(errno);
        return false;
    }
    out_ = std::make_shared<Output>();
    out_->file = file;
    std::FILE* file_ = file;
    std::fprintf(file_, "# A recorded session of stablehand: every frame's time and every pointer event.\n");
    std::fprintf(file_, "# --seed %llu\n", seed);
    width_ = world.ScreenWidth();
    height_ = world.ScreenHeight();
    std::fprintf(file_, "# --size %dx%d\n", width_, height_);
    std::fprintf(file_, "# data directory: %s\n", dataDir.empty() ? "(the default)" : dataDir.c_str());
    if (store.empty()) {
        std::fprintf(file_, "# store at the start: none (a fresh start)\n");
    } else {
        std::string oneLine = store;
        // A line break inside the store would end the comment, and a replay would read the rest as
        // commands.
        for (char& c : oneLine)
            if (c == '\n' || c == '\r') c = ' ';
        std::fprintf(file_, "# store at the start: %s\n", oneLine.c_str());
    }
    std::fprintf(
        file_,
        "# replay: stablehand --headless --seed %llu --size %dx%d --data-dir DIR --script THIS_FILE\n"
        "#   (DIR holding that store as prefs.json, or empty for a fresh start)\n",
        seed, world.ScreenWidth(), world.ScreenHeight());
    // The lambda holds its own reference to Output and not `this`, so the world may still call it
    // once the recorder is gone.
    world.Service<engine::InputService>().SetRawEventObserver(
        [out = out_](engine::InputService::RawEvent kind, const engine::Vector2& p) {
            switch (kind) {
                case engine::InputService::RawEvent::Down:
                    out->Line("pointer-down", p);
                    break;
                case engine::InputService::RawEvent::Move:
                    out->Line("pointer-move", p);
                    break;
                case engine::InputService::RawEvent::Up:
                    out->Line("pointer-up", p);
                    break;
                case engine::InputService::RawEvent::KeySpace:
                    if (out->file) std::fprintf(out->file, "key-down space\n");
                    break;
            }
        });
    return true;
}

void SessionRecorder::NoteStartLevel(int levelCount) {
    if (IsOpen()) std::fprintf(out_->file, "# start level: %d\n", levelCount);
}

void SessionRecorder::ScreenSize(int width, int height) {
    if (!IsOpen() || (width == width_ && height == height_)) return;
    width_ = width;
    height_ = height;
    std::fprintf(out_->file, "screen-size %d %d\n", width, height);
}

void SessionRecorder::Frame(double seconds) {
    // Seventeen significant digits bring a double back exactly; 0.1 is written as
    // 0.10000000000000001.
    if (IsOpen()) std::fprintf(out_->file, "frame %.17g\n", seconds);
}

void SessionRecorder::Output::Line(const char* command, const engine::Vector2& p) {
    if (file)
        std::fprintf(file, "%s %.9g %.9g\n", command, static_cast<double>(p.x), static_cast<double>(p.y));
}

void SessionRecorder::Close() {
    if (out_ && out_->file) {
        std::fclose(out_->file);
        // The observer may still hold this Output, so the pointer is cleared before our reference
        // goes; otherwise a later event would print to a closed file.
        out_->file = nullptr;
    }
    out_.reset();
}

}  // namespace app
