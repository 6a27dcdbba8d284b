// app/host/headless_host.h — runs the game without a window on the virtual clock.
//
// Every frame is exactly 1/60 s of real time, so a headless run replays identically for a seed.
#pragma once

#include "host/options.h"

namespace engine {
class AssetDatabase;
class World;
}  // namespace engine

namespace app {

/// Runs the program as `options` ask; returns the process exit status (0 done, 2 bad input).
int RunHeadless(const Options& options);

/// The content root: --content, else $STABLEHAND_CONTENT, else the source tree's content folder.
std::string ResolveContentDir(const Options& options);

/// The world's asset database with every engine, game and generated content type registered and the
/// content root set: the one place both hosts make content loadable.
engine::AssetDatabase& PrepareAssets(engine::World& world, const Options& options);

}  // namespace app
