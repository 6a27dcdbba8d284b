// app/host/session_recorder.h — --record FILE: the session written as a script that replays it.
//
// The recorder watches the world's InputService (every pointer and key event any host or
// automation feeds, SetRawEventObserver) and is told the time of every frame before it runs. It
// writes them in the script language, in the order they happened:
//   pointer-down X Y | pointer-move X Y | pointer-up X Y | key-down space   (raw events, no frame)
//   screen-size W H                                       (the screen resized, no frame)
//   frame S                                                                  (one frame of S s)
// so that `stablehand --headless --script FILE` with the same seed, screen size and data directory
// state runs the very same frames on the very same input, and ends where the session ended. The
// header comments say what the replay needs: the seed, the screen size, the data directory and
// its store at the start, the level the session began on, and the command line to replay it with.
// Numbers are written with enough digits to read back exactly.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/math.h"

namespace engine {
class World;
}

namespace app {

class SessionRecorder {
public:
    SessionRecorder() = default;
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;
    ~SessionRecorder();

    /// Opens `path` and writes the header; false (and `error`) when it cannot be written. `store`
    /// is the data directory's store file as it was before the run touched it ("" when there was
    /// none). Call before the scene loads, so the scene's first events are seen.
    bool Open(const std::string& path, engine::World& world, unsigned long long seed,
              const std::string& dataDir, const std::string& store, std::string& error);
    /// The level the session begins on, once the scene is loaded (a header comment).
    void NoteStartLevel(int levelCount);
    /// The screen is `width` x `height` pixels for the frames that follow (a window resized):
    /// written only when it differs from the size last written.
    void ScreenSize(int width, int height);
    /// A frame of `seconds` is about to run.
    void Frame(double seconds);
    /// Closes the file; the world's observer, if the world still runs, then writes nothing.
    void Close();
    bool IsOpen() const { return out_ && out_->file; }

private:
    // Shared with the observer the world keeps, which may outlive this recorder or die first.
    struct Output {
        std::FILE* file = nullptr;
        void Line(const char* command, const engine::Vector2& p);
    };
    std::shared_ptr<Output> out_;
    int width_ = 0, height_ = 0;  // the screen size last written
};

}  // namespace app
