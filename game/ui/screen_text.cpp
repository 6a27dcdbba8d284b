/*
 * Builds label text and upper-cases it byte by byte without consulting the locale, so a string's
 * length never changes.
 */
#include "game/ui/screen_text.h"

std::string UpperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::string LevelLabel(int count, std::string_view suffix) {
    std::string label = "level " + std::to_string(count);
    label += suffix;
    return UpperCase(label);
}
