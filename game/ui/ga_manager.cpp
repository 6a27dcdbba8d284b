/*
 * Starts the analytics service when the component awakes.
 */
#include "game/ui/ga_manager.h"

#include "engine/services/analytics.h"

void GAManager::Awake() {
    engine::Analytics::Initialize();
}
