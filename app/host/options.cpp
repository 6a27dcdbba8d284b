/*
 * Turns the command line into an Options value, and holds the usage and version texts.
 * ParseOptions walks the words once from left to right; small closures fetch an option's value and
 * move the index past it, and the numeric helpers check ranges before anything is narrowed to int.
 * The first bad word ends the walk with a message in the result's error field, while conflicts
 * between options are looked for only after the whole line has been read. Callers must therefore
 * test error before they use the options.
 */
#include "host/options.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace app {
namespace {

// Accepts a decimal number that fills the string up to its end and lies within min and max, both
// included. On failure out is left untouched, so callers keep what they had.
bool ParseInt(const std::string& s, long long min, long long max, long long& out) {
    // Needed because strtoll turns an empty string into 0 and stops at its end, which would pass
    // the check below as a valid zero.
    if (s.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so a leftover value from an
    // earlier call would make a good number look bad.
    errno = 0;
    long long v = std::strtoll(s.c_str(), &end, 10);
    // The end check refuses trailing text: for "12x" the conversion yields 12 but stops at the x.
    if (errno != 0 || *end != '\0' || v < min || v > max) return false;
    out = v;
    return true;
}

// Splits at the first x: "720x1280" gives 720 and 1280. "720x" fails on its empty second half, and
// "10x20x30" fails too, as 10 is below 16 and "20x30" is not a number. Both halves are parsed
// before w and h are written, so a bad size leaves the earlier values in place.
bool ParseSize(const std::string& s, int& w, int& h) {
    std::size_t x = s.find('x');
    if (x == std::string::npos) return false;
    long long a = 0, b = 0;
    if (!ParseInt(s.substr(0, x), 16, 16384, a) || !ParseInt(s.substr(x + 1), 16, 16384, b)) return false;
    w = static_cast<int>(a);
    h = static_cast<int>(b);
    return true;
}

}  // namespace

// When an option that takes a value is repeated, the last one wins. Options set before an error
// was met stay filled in, so a result with an error is only partly read.
ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Bound to the element rather than to the index, so it still names the option in messages
        // after a closure has moved i on to the value.
        const std::string& a = args[i];
        // Takes the next word as it stands, even one that begins with dashes, and advances i so
        // that the loop does not read the value as an option.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size()) {
                r.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        // A file or folder: an empty one would silently fall back to the default.
        auto path = [&](std::string& out, const char* what) -> bool {
            if (!value(out)) return false;
            if (out.empty()) {
                r.error = a + " expects " + what + ", got an empty one";
                return false;
            }
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            // Only sets a flag and lets parsing go on. With "--help --bogus" the result carries an
            // error, and main reports that with status 2 instead of printing the help.
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--frames") {
            long long n = 0;
            if (!value(v)) return r;
            // The accepted range is wider than an int, so that a very large count is understood as
            // a long run and not refused.
            if (!ParseInt(v, 0, 1LL << 40, n)) {
                r.error = "--frames expects a whole number of frames, got '" + v + "'";
                return r;
            }
            // Clamped before the cast so that it fits an int: --frames 2000000000 becomes
            // 1073741824, while a small count such as 600 passes unchanged.
            o.frames = static_cast<int>(n < (1LL << 30) ? n : (1LL << 30));
        } else if (a == "--fps") {
            long long n = 0;
            if (!value(v)) return r;
            // The lower limit of 1 keeps 0 free to mean that --fps was not given, which the checks
            // at the end and MakeFrameClock rely on, and it rules out a division by zero there.
            if (!ParseInt(v, 1, 1000, n)) {
                r.error = "--fps expects frames per second from 1 to 1000, got '" + v + "'";
                return r;
            }
            o.fps = static_cast<int>(n);
        } else if (a == "--jitter") {
            o.jitter = true;
        } else if (a == "--seed") {
            long long n = 0;
            if (!value(v)) return r;
            // The upper limit is below the largest long long, so the shift does not overflow and
            // the conversion to unsigned keeps the value.
            if (!ParseInt(v, 0, (1LL << 62), n)) {
                r.error = "--seed expects a non-negative whole number, got '" + v + "'";
                return r;
            }
            o.seed = static_cast<unsigned long long>(n);
        } else if (a == "--content") {
            if (!path(o.contentDir, "a folder")) return r;
        } else if (a == "--data-dir") {
            if (!path(o.dataDir, "a folder")) return r;
        } else if (a == "--scene") {
            if (!path(o.scene, "a scene")) return r;
        } else if (a == "--script") {
            if (!path(o.script, "a FILE name")) return r;
        } else if (a == "--record") {
            if (!value(o.record)) return r;
            // An empty name has to be an error, because the rest of the program reads an empty
            // record field as no recording.
            if (o.record.empty()) {
                r.error = "--record expects a FILE name";
                return r;
            }
        } else if (a == "--autoplay") {
            o.autoplay = true;
            // The count is optional: a following word that is not an option must be one.
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
                long long n = 0;
                v = args[++i];
                if (!ParseInt(v, 1, 1LL << 30, n)) {
                    r.error = "--autoplay expects a number of levels (1 or more), got '" + v + "'";
                    return r;
                }
                // The limit of 1 << 30 above makes this narrowing exact.
                o.autoplayLevels = static_cast<int>(n);
            }
        } else if (a == "--log") {
            if (!path(o.logFile, "a FILE name")) return r;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return r;
            // Checked here because FinishCapture takes an empty name to mean that no screenshot
            // was asked for.
            if (o.screenshot.empty()) {
                r.error = "--screenshot expects a FILE name";
                return r;
            }
        } else if (a == "--frame-dir") {
            if (!value(o.frameDir)) return r;
            // RunHeadless treats an empty folder as a run without frame pictures, so the request
            // would otherwise be dropped without a word.
            if (o.frameDir.empty()) {
                r.error = "--frame-dir expects a DIR name";
                return r;
            }
        } else if (a == "--audio-out") {
            if (!value(o.audioOut)) return r;
            // AudioOut::Start returns success on an empty name without starting a capture, hence
            // the refusal at this point.
            if (o.audioOut.empty()) {
                r.error = "--audio-out expects a FILE name";
                return r;
            }
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--size") {
            if (!value(v)) return r;
            if (!ParseSize(v, o.width, o.height)) {
                r.error = "--size expects WIDTHxHEIGHT in pixels (16 to 16384), got '" + v + "'";
                return r;
            }
            // Records that the size came from the command line, which the width and height alone
            // cannot show when they equal the defaults.
            o.sizeGiven = true;
        } else {
            r.error = "unknown option '" + a + "' (see --help)";
            return r;
        }
    }
    // These checks wait for the end of the loop so that the order of the words does not matter:
    // --headless may come after --fps. Each one overwrites the error before it, so the last
    // conflict found is reported. For "--fps 30 --jitter" without --headless, that is the message
    // about the headless clock.
    if (o.autoplay && !o.script.empty()) r.error = "--autoplay and --script cannot be used together";
    if (o.fps > 0 && o.jitter) r.error = "--fps and --jitter cannot be used together";
    if (!o.frameDir.empty() && !o.headless)
        r.error = "--frame-dir writes the headless frames: use it with --headless";
    // When both clock options are present, the message names --jitter.
    if ((o.fps > 0 || o.jitter) && !o.headless)
        r.error =
            std::string(o.jitter ? "--jitter" : "--fps") + " sets the headless clock: use it with --headless";
    return r;
}

std::string UsageText() {
    // Adjacent literals are joined into a single string, so each line needs its own newline. The
    // last one has it too, because main prints the text with fputs, which adds none.
    return "usage: stablehand [options]\n"
           "  --headless          no window, virtual clock (1/60 s per frame)\n"
           "  --script FILE       run an automation script, then quit (commands below)\n"
           "  --autoplay [N]      the built-in player plays N levels (default: until closed);\n"
           "                      headless, exit 1 if a level is not won in time\n"
           "  --fps N             headless, every frame 1/N s of game time (1 to 1000)\n"
           "  --jitter            headless, frame times of a busy phone: mostly 1/60 to 1/25 s, some\n"
           "                      1/120 s, now and then 0.1 to 0.25 s (drawn from --seed, apart from\n"
           "                      the game's own random draws)\n"
           "  --record FILE       write the session (every frame's time and pointer event) as a\n"
           "                      script; --headless --script FILE with the seed, size and store its\n"
           "                      first lines give replays it\n"
           "  --frames N          stop after N frames\n"
           "  --seed N            seed the global random generator\n"
           "  --scene ID|FILE     start another scene than scenes/main\n"
           "  --content DIR       content root (default: the built-in one)\n"
           "  --data-dir DIR      key-value store and analytics log (default: $XDG_DATA_HOME/stablehand)\n"
           "  --size WxH          screen size in pixels (default 720x1280)\n"
           "  --screenshot FILE   at exit, write a PNG of the last frame (headless too; status 1 if it\n"
           "                      cannot be written)\n"
           "  --frame-dir DIR     headless: write every frame as DIR/frame_00001.png and so on\n"
           "  --audio-out FILE    write the game's sound mix to a WAV file instead of the speakers\n"
           "                      (headless too; status 1 if it cannot be made or written)\n"
           "  --stats             at exit, print frame times, draw calls, triangles and upload bytes\n"
           "  --log FILE          also write the log to FILE\n"
           "  --quiet             write no log to the console\n"
           "  --version           print the version and exit\n"
           "  --help              print this text and exit\n"
           "exit status: 0 done, 1 a script expectation failed or an autoplayed level was not won,\n"
           "             2 bad input (arguments, script, content)\n"
           "\n"
           "script commands (one per line; '#' starts a comment; pixels from the bottom-left):\n"
           "  wait S | frames N              run S seconds of game time | N frames\n"
           "  tap X Y | tap-ui NAME          press and release at a point | on a UI element's centre\n"
           "  press X Y | move X Y [S] | release\n"
           "  taps N S                       N taps at the screen centre, S seconds apart\n"
           "  key space                      the space key goes down this frame\n"
           "  sweep A S                      the stage's tool scrubs A in a zigzag for S seconds\n"
           "                                 (or until the tool changes or play ends)\n"
           "  drag-object A B [S]            carry A onto B over S seconds (default 1), then release\n"
           "  until-state NAME [S]           run until the game state is NAME (fail after S s, 60)\n"
           "  expect-state NAME              None, Start, Play, Lose or Win\n"
           "  expect-log TEXT | expect-no-log TEXT\n"
           "  expect-pref KEY N | expect-active NAME | expect-inactive NAME | expect-text NAME TEXT\n"
           "  screenshot FILE                write a PNG of the screen as it is now\n"
           "  expect-angle NAME X Y Z        NAME's local rotation within a degree of those angles\n"
           "  expect-count NAME MIN [MAX]    the number of active objects named NAME\n"
           "  expect-sound NAME              a sound named NAME has started in this run (headless,\n"
           "                                 without --audio-out)\n"
           "recorded sessions (--record) replay with:\n"
           "  frame S                        run one frame of S seconds (headless)\n"
           "  pointer-down X Y | pointer-move X Y | pointer-up X Y | key-down space\n"
           "                                 feed the raw event, run no frame\n"
           "  screen-size W H                the screen is W x H pixels from now on (a resize)\n"
           "  quit\n"
           "objects are named by name (first active match) or by a '/'-separated path\n";
}

std::string VersionText() {
    // Carries no newline, since main prints it with puts, which appends one. Starting from a
    // std::string makes the plus a string concatenation and not an addition of pointers.
    return std::string("stablehand ") + STABLEHAND_VERSION;
}

}  // namespace app
