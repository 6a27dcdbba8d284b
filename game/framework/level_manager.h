// game/framework/level_manager.h — which level is played, its template, and the saved progress.
//
// LevelManager holds the authored list of levels, instantiates the selected level's template as
// its own child and keeps two integers in the key-value store of its world:
//   "CurrentLevelCount"  levels completed so far; raised by NextLevel (never in editor mode);
//                        a stored value below 0 reads as 0, and the count stops at INT_MAX;
//   "LastLevelIndex"     the list index instantiated last; written when the manager is destroyed
//                        and when the application quits, read at creation.
// Levels are played in list order, one per completed level; once the list is exhausted every
// further level is drawn at random, redrawn until it differs from the one just left (at a new
// start, from the scene's CurrentLevelIndex). CurrentLevelCount() is the 1-based level number
// shown to the player. Played() is the single gate of play: true while the player
// is playing a level (set by the start screen, cleared by the stage's victory).
//
// At Awake (its creation): asks for 60 frames per second, clears editorMode and selects the level
// from "LastLevelIndex" through the selection rule. The data-asset initializer
// (scriptable_initializer.h) must come before the manager in the scene so that the tuning data
// is published before the first level's stage is created.
//
// The manager registers itself as Default in its constructor; nothing clears it, but it is a
// weak reference, so Default() reads nullptr once the manager is destroyed.
#pragma once

#include <memory>
#include <vector>

#include "engine/assets/data_asset.h"
#include "engine/assets/fields.h"
#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/object.h"

namespace engine {
class Template;
class Material;
}  // namespace engine

/// One entry of the level list.
struct Level {
    /// The level's template (one stage controller with its models and tools); may be empty.
    std::shared_ptr<engine::Template> LevelPrefab;
    /// The level's sky (engine/render/sky.h: "Top" and "Bottom" colours, or "_MainTex"), set on
    /// the world's engine::Sky when the level is selected; empty keeps the previous level's sky.
    std::shared_ptr<engine::Material> SkyboxMaterial;

    static void Describe(engine::TypeInfo<Level>& t);
};

/// A level list authored as a data asset (content/data/levels.json), handed to a LevelManager
/// through its "levelList" field.
class LevelList : public engine::DataAsset {
public:
    std::vector<Level> Levels;
    static void Describe(engine::TypeInfo<LevelList>& t);
};

class LevelManager : public engine::Behaviour {
public:
    static constexpr const char* PREFS_KEY_LEVEL_ID = "CurrentLevelCount";
    static constexpr const char* PREFS_KEY_LAST_INDEX = "LastLevelIndex";

    LevelManager();

    /// The most recently constructed manager; nullptr once it is destroyed.
    static LevelManager* Default() { return _default.Get(); }

    /// Authoring switch: selection wraps over the list and the counter stays. Cleared at Awake.
    bool editorMode = false;
    /// Index in Levels of the level instantiated now (its initial value comes from the scene).
    int CurrentLevelIndex = 0;
    std::vector<Level> Levels;
    /// Called by StartLevel; empty by default.
    engine::Action<> OnLevelStarted;

    bool Played() const { return played_; }
    void SetPlayed(bool played) { played_ = played; }

    /// The stored "CurrentLevelCount" plus 1: the 1-based number of the level the player is on
    /// (held at INT_MAX once the count reaches it).
    int CurrentLevelCount() const;

    /// Selects a level and instantiates it; `indexCheck` corrects `levelIndex` by the selection
    /// rule first. A missing template logs "<color=red>There is no prefab attached!</color>" and
    /// changes nothing; so does an empty list or an index outside it (with a line of its own).
    /// A level instantiated logs "LevelManager: level <number> is entry <index> (<template>)".
    void SelectLevel(int levelIndex, bool indexCheck);
    /// Raises "CurrentLevelCount" (not in editor mode), then selects CurrentLevelIndex + 1.
    void NextLevel();
    /// A fresh copy of the current level replaces the current one.
    void RestartLevel();
    void PrevLevel();
    /// Empties the template of the entry at `levelIndex` (nothing for an index outside the list).
    void ClearListAtIndex(int levelIndex);
    /// Calls OnLevelStarted if it is set.
    void StartLevel();

    /// Copies an authored list into Levels (the "levelList" field of content).
    void SetLevelList(std::shared_ptr<LevelList> list);

    static void Describe(engine::TypeInfo<LevelManager>& t);

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

private:
    /// Draws past the list before giving up on the generator (see GetCorrectedIndex).
    static constexpr int kMaxDraws = 1000;

    int GetCorrectedIndex(int levelIndex) const;
    void SelLevelParams(const Level& level);
    void ClearChilds();
    int StoredLevelCount() const;
    void SaveLastIndex();

    static inline engine::Ref<LevelManager> _default;
    bool played_ = false;
};
