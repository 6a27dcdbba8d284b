// game/ui/screen_text.h — how the screens build their labels.
//
// Labels are written as lower-case literals and upper-cased as a whole: "level " + 3 shows
// LEVEL 3, "level " + 3 + " passed!" shows LEVEL 3 PASSED!, a praise "wow!" shows WOW!.
#pragma once

#include <string>
#include <string_view>

/// The ASCII letters of `text` in upper case; other bytes (UTF-8 included) are kept as they are.
std::string UpperCase(std::string_view text);

/// "LEVEL <count><SUFFIX>": `count` in decimal, `suffix` upper-cased ("" for none).
std::string LevelLabel(int count, std::string_view suffix = {});
