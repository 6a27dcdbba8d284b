/*
 * Wraps messages in colour tags or a star prefix and sends each to the engine log as one
 * information line.
 */
#include "game/framework/debugger.h"

#include <string>

#include "engine/core/log.h"

namespace TolvaneScripts {
namespace {
// The message goes in unescaped, so tags inside it reach the log sinks too.
void Coloured(const char* colour, std::string_view message) {
    std::string line = "<color=";
    line += colour;
    line += "> ";
    line += message;
    line += "</color>";
    engine::Log::Info(line);
}
}  // namespace

void Debugger::LogBlue(std::string_view message) {
    Coloured("blue", message);
}
void Debugger::LogRed(std::string_view message) {
    Coloured("red", message);
}
void Debugger::LogGreen(std::string_view message) {
    Coloured("green", message);
}
void Debugger::LogYellow(std::string_view message) {
    Coloured("yellow", message);
}
void Debugger::LogStars(std::string_view message) {
    engine::Log::Info("******* " + std::string(message));
}

}  // namespace TolvaneScripts
