// The only translation unit that sees the JSON parser library: text <-> engine::Json.
#include "engine/assets/json.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/assets/content_error.h"
#include "engine/core/file.h"

namespace engine {

namespace {
using Ordered = nlohmann::ordered_json;

Json FromLibrary(const Ordered& j) {
    switch (j.type()) {
        case Ordered::value_t::null:
        case Ordered::value_t::discarded:
            return Json();
        case Ordered::value_t::boolean:
            return Json(j.get<bool>());
        case Ordered::value_t::number_integer:
            return Json(j.get<long long>());
        // The parser stores non-negative integers as unsigned, so ordinary positive numbers come
        // through here too. Up to 9223372036854775807 they stay exact integers;
        // 9223372036854775808 no longer fits a long long and becomes a double, which may round.
        case Ordered::value_t::number_unsigned: {
            const auto u = j.get<unsigned long long>();
            if (u <= static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
                return Json(static_cast<long long>(u));
            return Json(static_cast<double>(u));
        }
        case Ordered::value_t::number_float:
            return Json(j.get<double>());
        case Ordered::value_t::string:
            return Json(j.get<std::string>());
        case Ordered::value_t::array: {
            Json out = Json::MakeArray();
            for (const auto& item : j) out.Push(FromLibrary(item));
            return out;
        }
        case Ordered::value_t::object: {
            Json out = Json::MakeObject();
            for (auto it = j.begin(); it != j.end(); ++it) out.Set(it.key(), FromLibrary(it.value()));
            return out;
        }
        case Ordered::value_t::binary:
            break;
    }
    return Json();
}

Ordered ToLibrary(const Json& j) {
    switch (j.GetKind()) {
        case Json::Kind::Null:
            return nullptr;
        case Json::Kind::Bool:
            return j.AsBool();
        case Json::Kind::Integer:
            return j.AsInteger();
        case Json::Kind::Float:
            return j.AsNumber();
        case Json::Kind::String:
            return j.AsString();
        case Json::Kind::Array: {
            Ordered out = Ordered::array();
            for (const Json& item : j.Items()) out.push_back(ToLibrary(item));
            return out;
        }
        case Json::Kind::Object: {
            Ordered out = Ordered::object();
            for (std::size_t i = 0; i < j.Size(); ++i) out[j.Keys()[i]] = ToLibrary(j[i]);
            return out;
        }
    }
    return nullptr;
}

// Where the text's arrays and objects first nest deeper than kMaxJsonDepth: the byte offset of
// the bracket that goes too deep, or npos. Strings are skipped, escapes included; a text that is
// not JSON is left for the parser to report.
std::size_t TooDeepAt(std::string_view text) {
    // Counts open brackets without matching their kinds. With a limit of 2, "[[[" gives depths 1,
    // 2, 3 and returns offset 2, the third bracket.
    int depth = 0;
    bool inString = false, escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The character after a backslash is passed over whatever it is, so an escaped quote
            // does not end the string and brackets after it are still ignored.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

// 1-based line and column of byte `at`.
void LineColumn(std::string_view text, std::size_t at, int& line, int& column) {
    line = 1;
    column = 1;
    for (std::size_t i = 0; i < at && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

// The library's message without its "[json.exception...] parse error at line L, column C: " prefix.
std::string ShortMessage(const std::string& what) {
    // Each prefix is cut only if the text starts with it, so messages of other library errors lose
    // just the bracketed part. The library's position can go because ParseJson works out its own.
    std::string s = what;
    const std::size_t bracket = s.find("] ");
    if (s.rfind("[json.exception", 0) == 0 && bracket != std::string::npos) s = s.substr(bracket + 2);
    const std::size_t colon = s.find(": ");
    if (s.rfind("parse error", 0) == 0 && colon != std::string::npos) s = s.substr(colon + 2);
    return s;
}
}  // namespace

Json Json::MakeArray() {
    Json j;
    j.kind_ = Kind::Array;
    return j;
}

Json Json::MakeObject() {
    Json j;
    j.kind_ = Kind::Object;
    return j;
}

long long Json::AsInteger() const {
    if (kind_ == Kind::Integer) return int_;
    // Floats are cut toward zero: 2.9 gives 2 and -2.9 gives -2. Kinds that are not numbers give
    // 0, so a caller that must tell them from a real 0 has to check the kind first.
    if (kind_ == Kind::Float) return static_cast<long long>(float_);
    return 0;
}

double Json::AsNumber() const {
    if (kind_ == Kind::Float) return float_;
    if (kind_ == Kind::Integer) return static_cast<double>(int_);
    return 0;
}

const std::string& Json::AsString() const {
    static const std::string empty;
    return kind_ == Kind::String ? string_ : empty;
}

const Json* Json::Find(std::string_view key) const {
    // A null pointer means no such key or not an object; a key whose value is JSON null still
    // gives a pointer. It points into items_, so a later Set that adds a key can invalidate it.
    if (kind_ != Kind::Object) return nullptr;
    for (std::size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] == key) return &items_[i];
    return nullptr;
}

void Json::Push(Json value) {
    // A null value turns into an array on the first Push; on other kinds that are not arrays the
    // value is dropped silently.
    if (kind_ == Kind::Null) kind_ = Kind::Array;
    if (kind_ != Kind::Array) return;
    items_.push_back(std::move(value));
}

void Json::Set(std::string key, Json value) {
    if (kind_ == Kind::Null) kind_ = Kind::Object;
    if (kind_ != Kind::Object) return;
    // keys_ and items_ run in parallel, index for index. Setting an existing key overwrites its
    // item and keeps its position, so keys stay unique and in first-set order.
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i] == key) {
            items_[i] = std::move(value);
            return;
        }
    }
    keys_.push_back(std::move(key));
    items_.push_back(std::move(value));
}

const char* Json::Describe(Kind kind) {
    switch (kind) {
        case Kind::Null:
            return "null";
        case Kind::Bool:
            return "a boolean";
        case Kind::Integer:
        case Kind::Float:
            return "a number";
        case Kind::String:
            return "a string";
        case Kind::Array:
            return "an array";
        case Kind::Object:
            return "an object";
    }
    return "a value";
}

std::string Json::Dump(int indent) const {
    return ToLibrary(*this).dump(indent);
}

bool Json::operator==(const Json& o) const {
    if (IsNumber() && o.IsNumber()) {
        // Two integers compare as integers, since as doubles 9007199254740993 and 9007199254740992
        // would be equal. Mixed kinds compare as doubles, so 1 equals 1.0.
        if (kind_ == Kind::Integer && o.kind_ == Kind::Integer) return int_ == o.int_;
        return AsNumber() == o.AsNumber();
    }
    if (kind_ != o.kind_) return false;
    switch (kind_) {
        case Kind::Null:
            return true;
        case Kind::Bool:
            return bool_ == o.bool_;
        case Kind::String:
            return string_ == o.string_;
        case Kind::Array:
            return items_ == o.items_;
        case Kind::Object:
            // Order counts: the same members set in a different order make unequal objects.
            return keys_ == o.keys_ && items_ == o.items_;
        default:
            return false;
    }
}

Json ParseJson(std::string_view text, const std::string& file) {
    // Every step after parsing (conversion, copies, comparison, destruction, the loaders' walks)
    // goes down the tree one call per level, so the depth is bounded before any of them runs.
    if (const std::size_t deep = TooDeepAt(text); deep != std::string_view::npos) {
        int line = 1, column = 1;
        LineColumn(text, deep, line, column);
        throw ContentError(
            file, line, column,
            "arrays and objects nest deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    }
    try {
        return FromLibrary(Ordered::parse(text.begin(), text.end()));
    } catch (const nlohmann::json::parse_error& e) {
        // The library reports the last byte it read (1-based): the end of the offending token, or
        // whatever whitespace followed it. Step back onto the token so the column points at it.
        std::size_t at = e.byte == 0 ? 0 : e.byte - 1;
        if (!text.empty() && at >= text.size()) at = text.size() - 1;
        while (at > 0 && at < text.size() &&
               (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
            --at;
        int line = 1, column = 1;
        LineColumn(text, at, line, column);
        throw ContentError(file, line, column, "syntax error: " + ShortMessage(e.what()));
    } catch (const nlohmann::json::exception& e) {
        // These library exceptions carry no byte offset, so the error names only the file.
        // parse_error derives from exception and has to be caught first.
        throw ContentError(file, "", "cannot read JSON: " + ShortMessage(e.what()));
    }
}

Json ReadJsonFile(const std::string& path) {
    std::string text, error;
    // A file that cannot be read is reported without a position, unlike a syntax error, which
    // ParseJson places by line and column.
    if (ReadFile(path, text, error) != ReadFileResult::Read) throw ContentError(path, "", error);
    return ParseJson(text, path);
}

}  // namespace engine
