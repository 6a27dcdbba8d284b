// game/tools/hammer_settings.h — the hammer's tuning: its sound set.
//
// A data asset shared by every level that uses it (content/data/), read-only at run time; the
// shoeing stage hands it to its hammer at creation. The hammer plays the set's action-end clips,
// one per blow.
#pragma once

#include <memory>

#include "engine/assets/data_asset.h"
#include "engine/assets/fields.h"
#include "game/audio/tool_sounds.h"

class HammerSettings : public engine::DataAsset {
public:
    /// The blows' sounds (the action-end clips); may be empty (the hammer is then silent).
    const std::shared_ptr<ToolSounds>& Sounds() const { return _sounds; }
    /// Authoring in code (content sets the field below).
    void SetSounds(std::shared_ptr<ToolSounds> sounds) { _sounds = std::move(sounds); }

    /// Content field "_sounds" (a ToolSounds asset), as the other tools' settings name it;
    /// "Sounds" is read the same way.
    static void Describe(engine::TypeInfo<HammerSettings>& t);

private:
    std::shared_ptr<ToolSounds> _sounds;
};
