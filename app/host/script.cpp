/*
 * Turns the text of an automation script into typed commands, or into one message naming the first
 * bad line. LoadScript reads the file and hands its text to ParseScript, which takes it line by
 * line: SplitLine drops the comment and splits the words, then a LineParser fills one
 * ScriptCommand from them. The parser's helpers store a reason and return false, so a line's rules
 * read as a chain that stops at the first failure, and ParseScript puts the file and line number
 * in front of that reason. Nothing here touches the running game.
 */
#include "host/script.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include "engine/core/file.h"
#include "host/drag_object.h"

namespace app {
namespace {

// The carriage return counts as a blank, so a file with CRLF line ends parses like one with LF:
// the '\r' left before the newline is skipped between words and trimmed at the end.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

struct Token {
    std::string text;   // without the quotes of a quoted word
    std::size_t start;  // offset of the word (its opening quote) in the line
};

// Token offsets index into this very line, which RestOfLine relies on to cut the raw text.
struct LineWords {
    std::vector<Token> tokens;
    std::string line;  // the line without its comment
};

// Splits a line into words, dropping a comment; false (with `why`) for an unterminated quote.
bool SplitLine(std::string_view raw, LineWords& out, std::string& why) {
    // The comment is cut before the words are split, with quotes tracked on the way: in expect-log
    // "a # b" # note the first '#' is quoted and stays, the second follows a blank outside quotes
    // and ends the line. In a#b the '#' has no blank before it and is plain text.
    bool quoted = false;
    std::size_t end = raw.size();
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '"') quoted = !quoted;
        if (raw[i] == '#' && !quoted && (i == 0 || IsBlank(raw[i - 1]))) {
            end = i;
            break;
        }
    }
    out.line = std::string(raw.substr(0, end));
    const std::string& s = out.line;
    std::size_t i = 0;
    while (i < s.size()) {
        if (IsBlank(s[i])) {
            ++i;
            continue;
        }
        Token t{{}, i};
        // A quote opens a quoted word only at the word's start; further in it is an ordinary
        // character. Text straight after the closing quote starts a new word, so "a"b gives two
        // words, a and b. An empty "" still counts as a word.
        if (s[i] == '"') {
            std::size_t close = s.find('"', i + 1);
            if (close == std::string::npos) {
                why = "a quoted text is not closed";
                return false;
            }
            t.text = s.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            std::size_t j = i;
            while (j < s.size() && !IsBlank(s[j])) ++j;
            t.text = s.substr(i, j - i);
            i = j;
        }
        out.tokens.push_back(std::move(t));
    }
    return true;
}

// The rest of the line from token `from` on: one quoted word as its text, else the raw text trimmed.
std::string RestOfLine(const LineWords& w, std::size_t from) {
    // No such word gives an empty string, which callers treat as a missing argument. A single last
    // word comes without its quotes, so leading blanks inside them survive. With more words the
    // raw line is cut at the first one's offset, which keeps the blanks between the words and any
    // quote characters.
    if (from >= w.tokens.size()) return {};
    if (from + 1 == w.tokens.size()) return w.tokens[from].text;
    std::string rest = w.line.substr(w.tokens[from].start);
    while (!rest.empty() && IsBlank(rest.back())) rest.pop_back();
    return rest;
}

bool ParseNumber(const std::string& s, double& out) {
    // strtod converts nothing in an empty string and leaves end on the terminator, which would
    // pass the check below as 0. A quoted empty word can bring one here.
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    // Trailing text, as in 12px, leaves end short of the terminator. errno catches a value outside
    // the range of double, and isfinite the words inf and nan, which strtod accepts. On failure
    // the output keeps its old value.
    if (errno != 0 || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// Both bounds are included, and 2.5 fails because strtoll stops at the point. The callers pass
// bounds that fit an int, which is what makes their casts afterwards lossless.
bool ParseInteger(const std::string& s, long long min, long long max, long long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < min || v > max) return false;
    out = v;
    return true;
}

// A run longer than this many seconds in one command is a typo, not a test.
constexpr double kMaxSeconds = 86400.0;
constexpr long long kMaxFrames = 100000000;
constexpr long long kMinScreen = 16, kMaxScreen = 16384;  // as --size

// Parses one line, once. It keeps references to the words and the command, so both must outlive
// it, and the line must have at least one word because Parse reads the first without checking.
class LineParser {
public:
    LineParser(const LineWords& w, ScriptCommand& cmd) : w_(w), cmd_(cmd) {}

    std::string why;

    // In a branch that reads arguments with Arg, their number is checked first, since Arg does no
    // checking of its own; the values follow and Set comes last. After a failure the command may
    // be half filled and has to be dropped.
    bool Parse() {
        const std::string& name = w_.tokens[0].text;
        const std::size_t args = w_.tokens.size() - 1;
        if (name == "wait")
            return Count(args, 1, 1, "S") && Seconds(1, true, cmd_.seconds) && Set(CommandKind::Wait);
        if (name == "frames") {
            long long n = 0;
            if (!Count(args, 1, 1, "N")) return false;
            if (!ParseInteger(Arg(1), 0, kMaxFrames, n))
                return Fail("N must be a whole number of frames, got '" + Arg(1) + "'");
            cmd_.count = static_cast<int>(n);
            return Set(CommandKind::Frames);
        }
        if (name == "tap") return Count(args, 2, 2, "X Y") && Point() && Set(CommandKind::Tap);
        if (name == "press") return Count(args, 2, 2, "X Y") && Point() && Set(CommandKind::Press);
        if (name == "move") {
            if (!Count(args, 2, 3, "X Y [S]") || !Point()) return false;
            if (args == 3) {
                if (!Seconds(3, true, cmd_.seconds)) return false;
                // Tells a move written with S, even an S of 0, from one written without it.
                cmd_.hasSeconds = true;
            }
            return Set(CommandKind::Move);
        }
        if (name == "release") return Count(args, 0, 0, "") && Set(CommandKind::Release);
        if (name == "taps") {
            long long n = 0;
            if (!Count(args, 2, 2, "N S")) return false;
            if (!ParseInteger(Arg(1), 1, 1000000, n))
                return Fail("N must be a whole number of taps from 1, got '" + Arg(1) + "'");
            cmd_.count = static_cast<int>(n);
            return Seconds(2, true, cmd_.seconds) && Set(CommandKind::Taps);
        }
        if (name == "key") {
            if (!Count(args, 1, 1, "space")) return false;
            if (Arg(1) != "space") return Fail("the only key is 'space', got '" + Arg(1) + "'");
            return Set(CommandKind::Key);
        }
        if (name == "until-state") {
            if (!Count(args, 1, 2, "NAME [S]") || !State(1)) return false;
            if (args == 2) {
                if (!Seconds(2, false, cmd_.seconds)) return false;
                cmd_.hasSeconds = true;
            } else {
                // Without S the wait gives up after 60 seconds, and hasSeconds stays false to show
                // that the limit is the default.
                cmd_.seconds = 60.0;
            }
            return Set(CommandKind::UntilState);
        }
        if (name == "expect-state")
            return Count(args, 1, 1, "NAME") && State(1) && Set(CommandKind::ExpectState);
        if (name == "expect-log" || name == "expect-no-log") {
            cmd_.text = RestOfLine(w_, 1);
            // An empty text is part of any string, so looking for it would prove nothing; it is
            // refused even when written as "".
            if (cmd_.text.empty()) return Fail(name + " expects a TEXT");
            return Set(name == "expect-log" ? CommandKind::ExpectLog : CommandKind::ExpectNoLog);
        }
        if (name == "expect-pref") {
            long long n = 0;
            if (!Count(args, 2, 2, "KEY N")) return false;
            if (!ParseInteger(Arg(2), INT_MIN, INT_MAX, n))
                return Fail("N must be a whole number, got '" + Arg(2) + "'");
            cmd_.name = Arg(1);
            cmd_.count = static_cast<int>(n);
            return Set(CommandKind::ExpectPref);
        }
        if (name == "expect-active" || name == "expect-inactive" || name == "tap-ui") {
            // The whole rest of the line is the name, so tap-ui Play Button works without quotes.
            // Commands with something after the name read a single word instead, and there a name
            // with blanks has to be quoted.
            cmd_.name = RestOfLine(w_, 1);
            if (cmd_.name.empty()) return Fail(name + " expects the NAME of an object");
            return Set(name == "tap-ui"          ? CommandKind::TapUi
                       : name == "expect-active" ? CommandKind::ExpectActive
                                                 : CommandKind::ExpectInactive);
        }
        if (name == "expect-text") {
            // There is no upper limit because the text may run to many words. It may also be
            // empty, written as "", to expect a label that shows nothing.
            if (args < 2) return Fail("expect-text expects NAME TEXT");
            cmd_.name = Arg(1);
            cmd_.text = RestOfLine(w_, 2);
            return Set(CommandKind::ExpectText);
        }
        if (name == "quit") return Count(args, 0, 0, "") && Set(CommandKind::Quit);
        if (name == "sweep") {
            if (!Count(args, 2, 2, "A S")) return false;
            cmd_.name = Arg(1);
            return Seconds(2, false, cmd_.seconds) && Set(CommandKind::Sweep);
        }
        if (name == "screenshot") {
            cmd_.text = RestOfLine(w_, 1);
            if (cmd_.text.empty()) return Fail("screenshot expects a FILE");
            return Set(CommandKind::Screenshot);
        }
        if (name == "drag-object") {
            if (!Count(args, 2, 3, "A B [S]")) return false;
            cmd_.name = Arg(1);
            cmd_.target = Arg(2);
            // The default goes in first, and an S on the line overwrites it.
            cmd_.seconds = kDragObjectDefaultSeconds;
            if (args == 3) {
                if (!Seconds(3, true, cmd_.seconds)) return false;
                cmd_.hasSeconds = true;
            }
            return Set(CommandKind::DragObject);
        }
        if (name == "expect-angle") {
            if (!Count(args, 4, 4, "NAME X Y Z")) return false;
            cmd_.name = Arg(1);
            if (!ParseNumber(Arg(2), cmd_.x) || !ParseNumber(Arg(3), cmd_.y) || !ParseNumber(Arg(4), cmd_.z))
                return Fail("X Y Z must be angles in degrees");
            return Set(CommandKind::ExpectAngle);
        }
        if (name == "expect-count") {
            // The -1 stays, meaning no upper limit, unless MAX is given. MIN serves as the lower
            // bound of MAX, so 2 5 and 3 3 pass while 3 2 is refused; 0 0 asks for no active
            // object of that name.
            long long lo = 0, hi = -1;
            if (!Count(args, 2, 3, "NAME MIN [MAX]")) return false;
            cmd_.name = Arg(1);
            if (!ParseInteger(Arg(2), 0, INT_MAX, lo))
                return Fail("MIN must be a whole number from 0, got '" + Arg(2) + "'");
            if (args == 3 && (!ParseInteger(Arg(3), lo, INT_MAX, hi)))
                return Fail("MAX must be a whole number from MIN, got '" + Arg(3) + "'");
            cmd_.count = static_cast<int>(lo);
            cmd_.maxCount = static_cast<int>(hi);
            return Set(CommandKind::ExpectCount);
        }
        if (name == "expect-sound") {
            if (!Count(args, 1, 1, "NAME")) return false;
            cmd_.name = Arg(1);
            return Set(CommandKind::ExpectSound);
        }
        if (name == "frame")
            return Count(args, 1, 1, "S") && Seconds(1, true, cmd_.seconds) && Set(CommandKind::Frame);
        if (name == "pointer-down")
            return Count(args, 2, 2, "X Y") && Point() && Set(CommandKind::PointerDown);
        if (name == "pointer-move")
            return Count(args, 2, 2, "X Y") && Point() && Set(CommandKind::PointerMove);
        if (name == "pointer-up") return Count(args, 2, 2, "X Y") && Point() && Set(CommandKind::PointerUp);
        if (name == "key-down") {
            if (!Count(args, 1, 1, "space")) return false;
            if (Arg(1) != "space") return Fail("the only key is 'space', got '" + Arg(1) + "'");
            return Set(CommandKind::KeyDown);
        }
        if (name == "screen-size") {
            long long w = 0, h = 0;
            if (!Count(args, 2, 2, "W H")) return false;
            if (!ParseInteger(Arg(1), kMinScreen, kMaxScreen, w) ||
                !ParseInteger(Arg(2), kMinScreen, kMaxScreen, h))
                return Fail("W H must be whole numbers of pixels from 16 to 16384, got '" + Arg(1) + " " +
                            Arg(2) + "'");
            // The size travels in the two count members; the runner reads width and height back
            // from them.
            cmd_.count = static_cast<int>(w);
            cmd_.maxCount = static_cast<int>(h);
            return Set(CommandKind::ScreenSize);
        }
        return Fail("unknown command '" + name + "'");
    }

private:
    // Index 0 is the command's own name, so arguments count from 1.
    const std::string& Arg(std::size_t i) const { return w_.tokens[i].text; }

    bool Fail(std::string text) {
        why = std::move(text);
        return false;
    }
    // Returns true so that it can close a chain of checks. Until it runs, the command still has
    // its default kind, Quit.
    bool Set(CommandKind kind) {
        cmd_.kind = kind;
        return true;
    }
    // The usage text goes into the message as it stands: "move 5" gives "move expects X Y [S], got
    // 1 argument".
    bool Count(std::size_t args, std::size_t min, std::size_t max, const char* usage) {
        if (args >= min && args <= max) return true;
        const std::string& name = w_.tokens[0].text;
        if (max == 0) return Fail(name + " takes no arguments");
        return Fail(name + " expects " + usage + ", got " + std::to_string(args) + " argument" +
                    (args == 1 ? "" : "s"));
    }
    // Reads words 1 and 2, so the caller must have made sure of both. Fractions and negative
    // values pass, and so do points outside the screen, whose size the parser does not know.
    bool Point() {
        if (!ParseNumber(Arg(1), cmd_.x)) return Fail("X must be a number of pixels, got '" + Arg(1) + "'");
        if (!ParseNumber(Arg(2), cmd_.y)) return Fail("Y must be a number of pixels, got '" + Arg(2) + "'");
        return true;
    }
    // Accepts up to and including 86400. A negative, zero or too large value gets the same message
    // as a word that is no number, and the output is written only on success, so a default put
    // there earlier survives a failure.
    bool Seconds(std::size_t i, bool zeroAllowed, double& out) {
        double v = 0;
        if (!ParseNumber(Arg(i), v) || v < 0.0 || (!zeroAllowed && v == 0.0) || v > kMaxSeconds)
            return Fail(std::string("S must be a number of seconds ") + (zeroAllowed ? "from 0" : "above 0") +
                        ", got '" + Arg(i) + "'");
        out = v;
        return true;
    }
    bool State(std::size_t i) {
        if (StateFromName(Arg(i), cmd_.state)) return true;
        return Fail("unknown state '" + Arg(i) + "' (None, Start, Play, Lose or Win)");
    }

    const LineWords& w_;
    ScriptCommand& cmd_;
};

}  // namespace

// Compares with the names StateName gives for the values 0 to 4, so scripts and messages share one
// spelling, and case matters. A state with a higher value would not be found until the loop's
// limit is raised.
bool StateFromName(std::string_view name, UIManager::State& out) {
    for (int v = 0; v <= 4; ++v) {
        auto s = static_cast<UIManager::State>(v);
        if (name == UIManager::StateName(s)) {
            out = s;
            return true;
        }
    }
    return false;
}

// The result is either the whole script or an error with no commands, never a part of a script.
// The commands own their strings, so the text may go away afterwards.
ScriptParseResult ParseScript(std::string_view text, const std::string& file) {
    ScriptParseResult r;
    r.script.file = file;
    int lineNumber = 0;
    // The second condition gives an empty text one pass as a blank line. A newline at the very end
    // adds no further line, because the text is empty by then.
    while (!text.empty() || lineNumber == 0) {
        std::size_t nl = text.find('\n');
        std::string_view raw = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++lineNumber;

        LineWords words;
        std::string why;
        ScriptCommand cmd;
        cmd.line = lineNumber;
        bool ok = SplitLine(raw, words, why);
        // Blank and comment lines yield no command but have already been counted, so later
        // messages name the right line.
        if (ok && words.tokens.empty()) continue;
        if (ok) {
            LineParser parser(words, cmd);
            ok = parser.Parse();
            why = parser.why;
        }
        if (!ok) {
            r.error = file + ": line " + std::to_string(lineNumber) + ": " + why;
            r.script.commands.clear();
            return r;
        }
        r.script.commands.push_back(std::move(cmd));
    }
    return r;
}

ScriptParseResult LoadScript(const std::string& path) {
    std::string text, why;
    const engine::ReadFileResult read = engine::ReadFile(path, text, why);
    if (read != engine::ReadFileResult::Read) {
        // A folder or a FIFO given as the script is bad input too, never a script of no commands.
        ScriptParseResult r;
        r.error = "cannot read the script '" + path + "'";
        // Only a refused file comes with a reason worth adding; any other failure gets the bare
        // message.
        if (read == engine::ReadFileResult::Refused) r.error += ": " + why;
        return r;
    }
    return ParseScript(text, path);
}

}  // namespace app
