/*
 * Exposes the asset list to content as a described field, then runs each asset's Init when the
 * component wakes.
 */
#include "game/framework/scriptable_initializer.h"

#include <string>

#include "engine/core/log.h"

void ScriptableInitializer::Describe(engine::TypeInfo<ScriptableInitializer>& t) {
    t.Field("_data", &ScriptableInitializer::_data);
}

void ScriptableInitializer::Awake() {
    for (std::size_t i = 0; i < _data.size(); ++i) {
        // The local shared_ptr copy keeps the asset alive until Init returns, even if the list
        // changes meanwhile.
        if (std::shared_ptr<Data> asset = _data[i])
            asset->Init();
        else
            engine::Log::Warning("ScriptableInitializer: entry " + std::to_string(i) +
                                 " of the list is empty");
    }
}
