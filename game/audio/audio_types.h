// game/audio/audio_types.h — registration of the audio folder's components and data assets.
#pragma once

namespace engine {
class AssetDatabase;
}

/// Registers RandomSounds and the data assets ToolSounds and SoundHolder.
void RegisterAudioTypes(engine::AssetDatabase& db);
