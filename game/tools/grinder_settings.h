// game/tools/grinder_settings.h — the grinder's tuning: its sound set and its cleaning chance.
//
// A data asset shared by every level that uses it (content/data/), read-only at run time; the
// hoof stage hands it to its grinder at creation. The hoof model draws CleaningForce (percent,
// the game's chance rule) once per frame while the grinder is dragged over the dust.
#pragma once

#include <memory>

#include "engine/assets/data_asset.h"
#include "engine/assets/fields.h"
#include "game/audio/tool_sounds.h"

class GrinderSettings : public engine::DataAsset {
public:
    /// The grinder's running and stop sounds; may be empty (the grinder is then silent).
    const std::shared_ptr<ToolSounds>& Sounds() const { return _sounds; }
    /// Chance in percent (0..100), per frame, that the grinder grinds dust along its ray.
    float CleaningForce() const { return _cleaningForce; }

    /// Authoring in code (content sets the fields below).
    void SetSounds(std::shared_ptr<ToolSounds> sounds) { _sounds = std::move(sounds); }

    /// Content fields "_sounds" (a ToolSounds asset) and "_cleaningForce".
    static void Describe(engine::TypeInfo<GrinderSettings>& t);

private:
    std::shared_ptr<ToolSounds> _sounds;
    float _cleaningForce = 0.0f;
};
