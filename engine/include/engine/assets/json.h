// engine/assets/json.h — a small JSON value, the form in which content files are read.
//
// Content files are parsed once into this tree (numbers keep whether they were written as
// integers; object members keep their order in the file), so that field codecs and loaders never
// see the parser library. Parsing is the only place that library is used. A Json owns its
// children; copies are deep. Values are built at load time and read-only afterwards.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Json {
public:
    enum class Kind { Null, Bool, Integer, Float, String, Array, Object };

    Json() = default;
    Json(std::nullptr_t) {}
    Json(bool b) : kind_(Kind::Bool), bool_(b) {}
    Json(int i) : kind_(Kind::Integer), int_(i) {}
    Json(long long i) : kind_(Kind::Integer), int_(i) {}
    Json(double d) : kind_(Kind::Float), float_(d) {}
    Json(std::string s) : kind_(Kind::String), string_(std::move(s)) {}
    Json(const char* s) : kind_(Kind::String), string_(s) {}
    static Json MakeArray();
    static Json MakeObject();

    Kind GetKind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }
    bool IsBool() const { return kind_ == Kind::Bool; }
    /// Integer or float.
    bool IsNumber() const { return kind_ == Kind::Integer || kind_ == Kind::Float; }
    bool IsInteger() const { return kind_ == Kind::Integer; }
    bool IsString() const { return kind_ == Kind::String; }
    bool IsArray() const { return kind_ == Kind::Array; }
    bool IsObject() const { return kind_ == Kind::Object; }

    /// The value; the caller checks the kind first (a wrong kind reads as false / 0 / "").
    bool AsBool() const { return kind_ == Kind::Bool && bool_; }
    long long AsInteger() const;
    double AsNumber() const;
    const std::string& AsString() const;

    /// Elements of an array or values of an object, in order; empty for other kinds.
    std::size_t Size() const { return items_.size(); }
    const Json& operator[](std::size_t index) const { return items_[index]; }
    const std::vector<Json>& Items() const { return items_; }
    /// Keys of an object, parallel to Items().
    const std::vector<std::string>& Keys() const { return keys_; }
    /// The member named `key` of an object (the first if repeated), or nullptr.
    const Json* Find(std::string_view key) const;

    /// Appends to an array (a null value becomes an empty array first).
    void Push(Json value);
    /// Sets a member of an object (a null value becomes an empty object first).
    void Set(std::string key, Json value);

    /// "null", "a boolean", "a number", "a string", "an array" or "an object", for messages.
    static const char* Describe(Kind kind);
    const char* Describe() const { return Describe(kind_); }
    /// Compact JSON text (indent < 0) or indented by `indent` spaces.
    std::string Dump(int indent = -1) const;

    bool operator==(const Json& other) const;

private:
    Kind kind_ = Kind::Null;
    bool bool_ = false;
    long long int_ = 0;
    double float_ = 0;
    std::string string_;
    std::vector<Json> items_;
    std::vector<std::string> keys_;
};

/// How deep arrays and objects may nest in a content file (far more than any content needs).
inline constexpr int kMaxJsonDepth = 256;

/// Parses JSON text; a syntax error, or arrays and objects nested deeper than kMaxJsonDepth,
/// throws a ContentError naming `file`, the line and the column.
Json ParseJson(std::string_view text, const std::string& file);
/// Reads and parses a file; a missing file, one that is not a regular file (a folder, a FIFO) or
/// a syntax error throws a ContentError.
Json ReadJsonFile(const std::string& path);

}  // namespace engine
