// game/framework/debugger.h — log helpers that colour a message with rich-text tags.
//
// Each helper writes one information line to the engine's log. The console sink turns the tags
// into terminal colours; other sinks keep the text verbatim.
#pragma once

#include <string_view>

namespace TolvaneScripts {

class Debugger {
public:
    /// "<color=blue> " + message + "</color>"
    static void LogBlue(std::string_view message);
    /// "<color=red> " + message + "</color>"
    static void LogRed(std::string_view message);
    /// "<color=green> " + message + "</color>"
    static void LogGreen(std::string_view message);
    /// "<color=yellow> " + message + "</color>"
    static void LogYellow(std::string_view message);
    /// "******* " + message
    static void LogStars(std::string_view message);
};

}  // namespace TolvaneScripts
