// engine/assets/content_error.h — what a content load reports when the content is wrong.
//
// Every error names the file, the place in it (a JSON pointer, RFC 6901, such as
// /children/2/components/0/speed, or a line and column for a syntax error) and what was expected.
// Inside the loaders a ContentError is thrown; the public entry points (AssetDatabase::Load,
// LoadScene...) catch it and hand back a Result, so bad content never crashes the program.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace engine {

class ContentError : public std::runtime_error {
public:
    /// `pointer` is a JSON pointer ("" for the whole document).
    ContentError(std::string file, std::string pointer, std::string message);
    /// A syntax error at a 1-based line and column.
    ContentError(std::string file, int line, int column, std::string message);

    const std::string& File() const { return file_; }
    const std::string& Pointer() const { return pointer_; }
    const std::string& Message() const { return message_; }
    int Line() const { return line_; }
    int Column() const { return column_; }
    /// Appends "; <note>" to the text (used for "referenced from ..." trails).
    void AddNote(const std::string& note);

    /// "file: /pointer: message", "file:line:column: message" or "file: message".
    const char* what() const noexcept override { return text_.c_str(); }

private:
    void Format();
    std::string file_, pointer_, message_, notes_, text_;
    int line_ = 0, column_ = 0;
};

/// A loaded value or the error that prevented it.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(ContentError error) : error_(std::move(error)) {}

    bool Ok() const { return !error_.has_value(); }
    explicit operator bool() const { return Ok(); }
    /// The value; only when Ok().
    T& Value() { return *value_; }
    const T& Value() const { return *value_; }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    /// The error; only when !Ok().
    const ContentError& Error() const { return *error_; }
    /// The one-line error text, or "" when Ok().
    std::string ErrorText() const { return error_ ? std::string(error_->what()) : std::string(); }

private:
    std::optional<T> value_;
    std::optional<ContentError> error_;
};

}  // namespace engine
