// app/host/script.h — automation scripts: the commands and their parser.
//
// A script is one command per line. A '#' at the start of a line or after a blank starts a
// comment, unless it is inside double quotes. Words are separated by blanks; the commands that
// end in a TEXT (expect-log, expect-no-log, expect-text) or a FILE (screenshot) take the rest of
// the line as it stands, trimmed, and a text written in double quotes ("  two spaces") keeps its
// blanks and may hold '#'.
// Coordinates are screen pixels from the bottom-left corner; seconds are game time.
//
// The whole script is parsed before anything runs, so a malformed line (an unknown command, a
// missing or extra argument, a number out of range) stops the program with exit status 2 and one
// message naming the line, and no frame has run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/framework/ui_manager.h"

namespace app {

enum class CommandKind {
    Wait,            // wait S
    Frames,          // frames N
    Tap,             // tap X Y
    TapUi,           // tap-ui NAME
    Press,           // press X Y
    Move,            // move X Y [S]
    Release,         // release
    Taps,            // taps N S
    Key,             // key space
    UntilState,      // until-state NAME [S]
    ExpectState,     // expect-state NAME
    ExpectLog,       // expect-log TEXT
    ExpectNoLog,     // expect-no-log TEXT
    ExpectPref,      // expect-pref KEY N
    ExpectActive,    // expect-active NAME
    ExpectInactive,  // expect-inactive NAME: no active object has that name
    ExpectText,      // expect-text NAME TEXT
    Sweep,           // sweep A S (host/sweep.h)
    DragObject,      // drag-object A B [S] (host/drag_object.h)
    Screenshot,      // screenshot FILE
    ExpectAngle,     // expect-angle NAME X Y Z: local rotation within a degree of those euler angles
    ExpectCount,     // expect-count NAME MIN [MAX]: active objects of that name
    ExpectSound,     // expect-sound NAME: a clip named NAME has started sounding in this run
    Frame,           // frame S: one frame of S seconds (a recording's frame)
    PointerDown,     // pointer-down X Y: the raw event, no frame run (a recording's event)
    PointerMove,     // pointer-move X Y
    PointerUp,       // pointer-up X Y
    KeyDown,         // key-down space
    ScreenSize,      // screen-size W H: the screen size from now on (a resize)
    Quit,            // quit
};

/// One parsed line. Only the members its kind uses are set.
struct ScriptCommand {
    CommandKind kind = CommandKind::Quit;
    int line = 0;             // 1-based line in the file
    double x = 0, y = 0;      // tap, press, move: pixels from the bottom-left
    double z = 0;             // expect-angle: X Y Z in x, y, z
    double seconds = 0;       // wait, move, taps, until-state, sweep, drag-object, frame
    bool hasSeconds = false;  // move, until-state, drag-object: S was given
    int count = 0;            // frames, taps, expect-pref; expect-count: MIN; screen-size: W
    int maxCount = -1;        // expect-count: MAX (-1: none); screen-size: H
    std::string name;    // tap-ui, expect-(in)active, expect-text, sweep, drag-object: object; expect-pref:
                         // key; expect-sound: clip
    std::string target;  // drag-object: the object to carry the first one onto
    std::string text;    // expect-log, expect-no-log, expect-text; screenshot: the file
    UIManager::State state = UIManager::State::None;  // until-state, expect-state
};

struct Script {
    std::string file;  // where it was read from, for messages
    std::vector<ScriptCommand> commands;
};

struct ScriptParseResult {
    Script script;
    std::string error;  // non-empty: "<file>: line N: why"
};

/// Parses script text; `file` names it in messages.
ScriptParseResult ParseScript(std::string_view text, const std::string& file);
/// Reads and parses the script file at `path` (an unreadable file is an error too).
ScriptParseResult LoadScript(const std::string& path);

/// The state called `name` ("None", "Start", "Play", "Lose", "Win"); false for any other text.
bool StateFromName(std::string_view name, UIManager::State& out);

}  // namespace app
