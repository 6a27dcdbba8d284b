// tests/game/stages/test_stage.h — a small stage controller that drives the stage base in tests.
//
// Two tools (children "First" and "Second"); knobs decide when it hands over, when it has won and
// whether its finish routine clears Played. Its finish routine follows the stages' contract:
// clear Played, wait 1.15 s, then Win and the finish view.
#pragma once

#include <string>
#include <vector>

#include "engine/assets/fields.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/routine/routine.h"
#include "game/camera/camera_controller.h"
#include "game/framework/level_manager.h"
#include "game/framework/ui_manager.h"
#include "game/stages/cleaner.h"
#include "game/tools/recording_draggable.h"

class TestStage : public Cleaner {
public:
    static constexpr float kFinishDelay = 1.15f;

    engine::Ref<RecordingDraggable> _first;
    engine::Ref<RecordingDraggable> _second;

    // --- knobs ---
    bool won = false;
    bool switchNow = false;
    bool clearPlayedInVictory = true;

    // --- what happened ---
    std::vector<std::string> journal;
    int updates = 0, conditionChecks = 0, victories = 0, finishes = 0, startCleanings = 0;
    int switchStarts = 0, switchEnds = 0;
    bool detectorsBuiltBeforeInitialize = false;

    using Cleaner::SwitchTools;
    void SetCurrentTool(IDraggable* tool) { _currentTool.Reset(tool); }
    void SetToolPosition(engine::Transform* t) { _toolPosition.Reset(t); }

    void StartCleaning() override {
        ++startCleanings;
        if (RecordingDraggable* tool = _first.Get()) {
            tool->gameObject().SetActive(true);
            tool->SetCanDragged(true);
        }
    }

    void CountSwitchStart() { ++switchStarts; }
    void CountSwitchEnd() { ++switchEnds; }

    static void Describe(engine::TypeInfo<TestStage>& t) {
        t.Base<Cleaner>();
        t.Field("_first", &TestStage::_first);
        t.Field("_second", &TestStage::_second);
    }

protected:
    void Initialize() override {
        journal.push_back("Initialize");
        detectorsBuiltBeforeInitialize = GetDragController() && GetFreeDragController();
        _currentTool.Reset(_first.Get());
        for (RecordingDraggable* tool : {_first.Get(), _second.Get()}) {
            if (!tool) continue;
            tool->SetCanDragged(false);
            tool->gameObject().SetActive(false);
        }
    }
    void OnAwake() override { journal.push_back("OnAwake"); }
    bool VictoryCondition(bool condition) override {
        ++conditionChecks;
        journal.push_back("condition");
        return condition || won;
    }
    void OnUpdate() override {
        ++updates;
        journal.push_back("update");
        if (switchNow)
            SwitchTools(_first.Get(), _second.Get(),
                        engine::Action<>::Bind(this, &TestStage::CountSwitchStart),
                        engine::Action<>::Bind(this, &TestStage::CountSwitchEnd));
    }
    engine::Routine Victory() override {
        ++victories;
        journal.push_back("victory");
        if (LevelManager* levels = LevelManager::Default(); levels && clearPlayedInVictory)
            levels->SetPlayed(false);
        co_await engine::WaitForSeconds(kFinishDelay);
        ++finishes;
        journal.push_back("finish");
        if (UIManager* ui = UIManager::Default()) ui->SetCurState(UIManager::State::Win);
        if (CameraController* camera = CameraController::Default()) camera->Camera(CameraState::Finish, true);
    }
};

/// The stage base with nothing but its abstract hook: no tools, base victory.
class BareStage : public Cleaner {
public:
    static void Describe(engine::TypeInfo<BareStage>& t) { t.Base<Cleaner>(); }

protected:
    void Initialize() override {}
};

/// Wins at once but keeps the base's finish routine.
class BaseVictoryStage : public BareStage {
public:
    static void Describe(engine::TypeInfo<BaseVictoryStage>& t) { t.Base<BareStage>(); }

protected:
    bool VictoryCondition(bool) override { return true; }
};
