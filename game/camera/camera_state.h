// game/camera/camera_state.h — the game's three camera moments.
#pragma once

#include <span>

#include "engine/assets/fields.h"

/// Start while the start screen is up, Play while the player works, Finish during the win.
enum class CameraState : int { Start = 0, Play = 1, Finish = 2 };

inline std::span<const engine::EnumName> EnumNames(CameraState) {
    static constexpr engine::EnumName names[] = {{"Start", 0}, {"Play", 1}, {"Finish", 2}};
    return names;
}

/// "Start", "Play" or "Finish" ("?" for a value outside the enumeration).
inline const char* CameraStateName(CameraState state) {
    switch (state) {
        case CameraState::Start:
            return "Start";
        case CameraState::Play:
            return "Play";
        case CameraState::Finish:
            return "Finish";
    }
    return "?";
}
