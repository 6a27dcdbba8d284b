// engine/audio/content_types.h — the audio classes and resources that content files can name.
//
// Component: AudioSource. Asset type "Sound" (an AudioClip): synthesiser parameters
// ({"type": "Sound", "length": 0.4, "layers": [...]}, see synth.h), a stock sound
// ({"type": "Sound", "preset": "scrape"}, optionally with fields that override the preset's), or a
// .wav file an author drops in. The formats are in docs/content-types.md. Called once at start-up
// (RegisterEngineContentTypes does it for the host); sounds are synthesised when content loads.
#pragma once

namespace engine {

class AssetDatabase;

/// Registers AudioSource and the Sound loaders with `db`.
void RegisterAudioContentTypes(AssetDatabase& db);

}  // namespace engine
