/*
 * Formats a content error as one line of text: file, place, message, notes. Both constructors and
 * AddNote end in Format, which rebuilds text_ from the parts, so notes can be added at any time.
 */
#include "engine/assets/content_error.h"

namespace engine {

ContentError::ContentError(std::string file, std::string pointer, std::string message)
    : std::runtime_error(""),
      file_(std::move(file)),
      pointer_(std::move(pointer)),
      message_(std::move(message)) {
    Format();
}

ContentError::ContentError(std::string file, int line, int column, std::string message)
    : std::runtime_error(""),
      file_(std::move(file)),
      message_(std::move(message)),
      line_(line),
      column_(column) {
    Format();
}

void ContentError::AddNote(const std::string& note) {
    notes_ += "; " + note;
    Format();
}

void ContentError::Format() {
    text_ = file_;
    // A line number wins over a pointer: "a.json:3:7: message" against "a.json: /type: message".
    if (line_ > 0) {
        text_ += ":" + std::to_string(line_) + ":" + std::to_string(column_);
    } else if (!pointer_.empty()) {
        text_ += ": " + pointer_;
    }
    text_ += ": " + message_ + notes_;
}

}  // namespace engine
