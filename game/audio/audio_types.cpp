/*
 * Ties each audio type to its string name in the asset database, with RandomSounds as a component,
 * the others as data assets.
 */
#include "game/audio/audio_types.h"

#include "engine/assets/asset_database.h"
#include "game/audio/random_sounds.h"
#include "game/audio/sound_holder.h"
#include "game/audio/tool_sounds.h"

void RegisterAudioTypes(engine::AssetDatabase& db) {
    db.Components().Register<RandomSounds>("RandomSounds");
    db.RegisterDataAsset<ToolSounds>("ToolSounds");
    db.RegisterDataAsset<SoundHolder>("SoundHolder");
}
