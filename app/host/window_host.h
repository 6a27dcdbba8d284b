// app/host/window_host.h — runs the game in a desktop window on real time.
//
// The window host opens a portrait window (engine/platform/window.h), plays sound through the
// system's output (or silently where there is none), draws every frame with the OpenGL ES 3
// device into the window, and runs frames at the rate the game asks for (World::TargetFrameRate,
// 60 when it asks for none). Each frame: wait for the frame's start, pump the window's events
// into the input state, set the screen size from the framebuffer, step the world, show the frame.
// Closing the window, SIGINT or SIGTERM end the run through the application-quit path
// (World::Quit), as does the game quitting by itself. The window is 405x720 (shrunk to fit the
// screen) unless --size says otherwise. --script runs its commands in the window, which then has
// the headless screen size (--size, else 720x1280) so that the script's pixel positions match.
// --screenshot and a script's `screenshot` capture the window's framebuffer; --stats times the
// frames (waiting for the frame's start not included) and prints the figures at exit.
//
// Setting STABLEHAND_TRACE_INPUT=1 in the environment logs every pointer press and release, and
// space-key press, as the frame sees it (screen pixels from the bottom-left), and the application
// quit: for checking a window system's input and the close path by hand.
#pragma once

#include "host/options.h"

namespace app {

/// Runs the program in a window as `options` ask; returns the process exit status (0 done,
/// 1 a script expectation failed, 2 bad input or no window could be opened).
int RunWindow(const Options& options);

}  // namespace app
