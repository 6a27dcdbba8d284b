// app/host/options.h — the program's command line.
//
// Parsed once at start-up into Options; a bad argument gives one clear message and exit status 2.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    bool help = false;
    bool version = false;
    bool quiet = false;
    int frames = -1;      // -1: run until quit
    int fps = 0;          // headless frames per second; 0: 60
    bool jitter = false;  // headless frame times of a busy phone (host/frame_clock.h)
    std::optional<unsigned long long> seed;
    std::string contentDir;  // empty: the built-in content
    std::string dataDir;     // empty: $XDG_DATA_HOME/stablehand
    std::string scene = "scenes/main";
    std::string script;       // empty: no automation script
    std::string record;       // non-empty: write the session here as a replayable script
    bool autoplay = false;    // the built-in player plays
    int autoplayLevels = -1;  // levels it plays; -1: until the run ends
    std::string logFile;
    std::string screenshot;  // non-empty: write a PNG of the last frame here at exit
    std::string frameDir;    // non-empty: headless, every frame is written as a PNG in this folder
    std::string audioOut;    // non-empty: write the sound mix to this WAV file at exit
    bool stats = false;      // print frame times and render counts at exit
    int width = 720;
    int height = 1280;
    bool sizeGiven = false;
};

struct ParseResult {
    Options options;
    std::string error;  // non-empty: the message to print before exiting with status 2
};

ParseResult ParseOptions(const std::vector<std::string>& args);
/// The --help text.
std::string UsageText();
/// "stablehand <version>".
std::string VersionText();

}  // namespace app
