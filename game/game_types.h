// game/game_types.h — registers every component and data-asset class of the game.
//
// The host calls RegisterGameTypes once per world, before loading content, so that scene and
// template files can name the game's classes. It calls one Register<Folder>Types per folder.
#pragma once

namespace engine {
class AssetDatabase;
}

/// Registers the components and data assets of every game folder with `db`.
void RegisterGameTypes(engine::AssetDatabase& db);
