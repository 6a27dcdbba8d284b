// game/framework/framework_types.h — registration of the framework's components and data assets.
#pragma once

namespace engine {
class AssetDatabase;
}

/// Registers LevelManager, UIManager, ProcessorDeferredOperation, ScriptableInitializer,
/// DisableDestroyer and the data assets MainData and LevelList.
void RegisterFrameworkTypes(engine::AssetDatabase& db);
