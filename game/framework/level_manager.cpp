#include "game/framework/level_manager.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/sky.h"
#include "engine/services/key_value_store.h"

void Level::Describe(engine::TypeInfo<Level>& t) {
    t.Field("LevelPrefab", &Level::LevelPrefab);
    t.Field("SkyboxMaterial", &Level::SkyboxMaterial);
}

void LevelList::Describe(engine::TypeInfo<LevelList>& t) {
    t.Field("Levels", &LevelList::Levels);
}

LevelManager::LevelManager() {
    _default.Reset(this);
}

void LevelManager::Describe(engine::TypeInfo<LevelManager>& t) {
    t.Field("editorMode", &LevelManager::editorMode);
    t.Field("CurrentLevelIndex", &LevelManager::CurrentLevelIndex);
    t.Field("Levels", &LevelManager::Levels);
    t.Property("levelList", &LevelManager::SetLevelList);
}

void LevelManager::SetLevelList(std::shared_ptr<LevelList> list) {
    if (list) Levels = list->Levels;
}

// The store of this manager's own world, also while the world is being torn down.
static engine::KeyValueStore& StoreOf(const engine::Component& c) {
    return c.gameObject().scene().world().Service<engine::PrefsService>().Store();
}

// A count below zero can only come from a hand-edited or damaged store: it reads as a fresh start.
int LevelManager::StoredLevelCount() const {
    return std::max(0, StoreOf(*this).GetInt(PREFS_KEY_LEVEL_ID, 0));
}

// The count stays at the top of the range rather than wrapping round to a negative number.
static int Saturated(int count) {
    return count == std::numeric_limits<int>::max() ? count : count + 1;
}

int LevelManager::CurrentLevelCount() const {
    return Saturated(StoredLevelCount());
}

void LevelManager::Awake() {
    gameObject().scene().world().SetTargetFrameRate(60);
    editorMode = false;
    SelectLevel(StoreOf(*this).GetInt(PREFS_KEY_LAST_INDEX, 0), true);
}

void LevelManager::OnDestroy() {
    SaveLastIndex();
}

void LevelManager::OnApplicationQuit() {
    SaveLastIndex();
}

void LevelManager::SaveLastIndex() {
    StoreOf(*this).SetInt(PREFS_KEY_LAST_INDEX, CurrentLevelIndex);
}

int LevelManager::GetCorrectedIndex(int levelIndex) const {
    const int count = static_cast<int>(Levels.size());
    if (editorMode) return levelIndex >= 1 && levelIndex <= count - 1 ? levelIndex : 0;

    const int n = StoredLevelCount();
    if (n <= count - 1) return n;
    if (count < 2) return engine::Random::Range(0, count);
    // Past the list: draw until the draw differs from the level being left. With two or more
    // entries every draw has a fair chance to differ, so this ends; the bound only guards against
    // a broken generator, which then gets the next entry instead of a hang.
    for (int attempt = 0; attempt < kMaxDraws; ++attempt) {
        const int drawn = engine::Random::Range(0, count);
        if (drawn != CurrentLevelIndex) return drawn;
    }
    return (CurrentLevelIndex + 1) % count;
}

void LevelManager::SelectLevel(int levelIndex, bool indexCheck) {
    const int count = static_cast<int>(Levels.size());
    if (count == 0) {
        engine::Log::Warning("LevelManager: the level list is empty; no level is instantiated");
        return;
    }
    if (indexCheck) levelIndex = GetCorrectedIndex(levelIndex);
    if (levelIndex < 0 || levelIndex >= count) {
        engine::Log::Warning("LevelManager: there is no level " + std::to_string(levelIndex) +
                             " in a list of " + std::to_string(count) + "; the current level stays");
        return;
    }
    const Level& level = Levels[static_cast<std::size_t>(levelIndex)];
    if (!level.LevelPrefab) {
        engine::Log::Info("<color=red>There is no prefab attached!</color>");
        return;
    }
    // A copy: instantiating may run code that edits the list.
    const Level chosen = level;
    SelLevelParams(chosen);
    CurrentLevelIndex = levelIndex;
    // Which entry each level number played, for the record of a run (tests and the built-in
    // player read it).
    engine::Log::Info("LevelManager: level " + std::to_string(CurrentLevelCount()) + " is entry " +
                      std::to_string(levelIndex) + " (" + chosen.LevelPrefab->Id() + ")");
}

void LevelManager::NextLevel() {
    if (!editorMode) StoreOf(*this).SetInt(PREFS_KEY_LEVEL_ID, Saturated(StoredLevelCount()));
    SelectLevel(CurrentLevelIndex + 1, true);
}

void LevelManager::RestartLevel() {
    SelectLevel(CurrentLevelIndex, false);
}

void LevelManager::PrevLevel() {
    SelectLevel(CurrentLevelIndex - 1, true);
}

void LevelManager::ClearListAtIndex(int levelIndex) {
    if (levelIndex < 0 || levelIndex >= static_cast<int>(Levels.size())) return;
    Levels[static_cast<std::size_t>(levelIndex)].LevelPrefab.reset();
}

void LevelManager::StartLevel() {
    if (OnLevelStarted) OnLevelStarted();
}

void LevelManager::SelLevelParams(const Level& level) {
    ClearChilds();
    engine::Instantiate(level.LevelPrefab, &transform());
    // The render device draws the world's sky behind everything; a level without one keeps it.
    if (level.SkyboxMaterial)
        gameObject().scene().world().Service<engine::Sky>().SetMaterial(level.SkyboxMaterial);
}

void LevelManager::ClearChilds() {
    // At once, not at the end of the frame: the old stage must be gone before the new one is
    // created (the stage controller is found again through its Default).
    const std::vector<engine::Transform*> children = transform().Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        engine::DestroyImmediate(&(*it)->gameObject());
}
