// game/framework/scriptable_initializer.h — initialises the listed data assets at scene start.
//
// At Awake it calls Init() on each entry of _data, in list order, and does nothing else. Place it
// before the level manager in the scene: the creation walk visits siblings in order, so the
// tuning data is published before the first level's stage controller is created. An empty entry
// is skipped with one log line.
#pragma once

#include <memory>
#include <vector>

#include "engine/assets/fields.h"
#include "engine/core/behaviour.h"
#include "game/framework/data.h"

class ScriptableInitializer : public engine::Behaviour {
public:
    static void Describe(engine::TypeInfo<ScriptableInitializer>& t);

    /// The assets to initialise, in order (the "_data" field of content).
    const std::vector<std::shared_ptr<Data>>& Assets() const { return _data; }
    void SetAssets(std::vector<std::shared_ptr<Data>> assets) { _data = std::move(assets); }

protected:
    void Awake() override;

private:
    std::vector<std::shared_ptr<Data>> _data;
};
