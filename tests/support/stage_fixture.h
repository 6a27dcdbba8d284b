// tests/support/stage_fixture.h — what the fixtures of the stages, their models and their tools
// share: a test world that loads content written into its own data folder, finds objects by
// path, feeds the pointer, and records the sounds started.
//
// A fixture derives from StageWorld, writes its content files with Write (the main scene from
// stage_scene.h, its level, data and assets) and calls Load with the scene's id; Load finds the
// screens' widgets. The screen is 720 x 1280 pixels, measured from the bottom-left.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/null_audio_device.h"
#include "engine/content/engine_types.h"
#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/game_types.h"
#include "game/tools/free_drag_controller.h"
#include "game/ui/panel_play.h"
#include "game/ui/panel_start.h"
#include "support/stage_scene.h"
#include "support/test_world.h"

namespace stage_test {

/// Drives one tool from the pointer in every physics step, as a stage does.
class ToolDriver : public engine::Behaviour {
public:
    IDraggable* tool = nullptr;
    FreeDragController controller;

protected:
    void FixedUpdate() override { controller.DetectDraggable(tool); }
};

class StageWorld {
public:
    StageWorld() {
        audio = &tw.world().Service<engine::AudioSystem>().SetDevice(
            std::make_unique<engine::RecordingAudioDevice>());
        root_ = std::filesystem::path(tw.dataDir()) / "content";
    }
    StageWorld(const StageWorld&) = delete;
    StageWorld& operator=(const StageWorld&) = delete;

    /// Writes the content file `id` (with its extension) below this world's content root.
    void Write(const std::string& id, const std::string& text) { WriteContentFile(root_, id, text); }

    /// Loads the scene `id` from the content written so far, with the engine's and the game's
    /// types registered, and finds the screens' widgets (inactive ones included).
    void Load(const std::string& id) {
        auto& db = tw.world().Service<engine::AssetDatabase>();
        db.SetContentRoot(root_.string());
        engine::RegisterEngineContentTypes(db);
        RegisterGameTypes(db);
        auto built = db.LoadScene(id);
        EXPECT_TRUE(built.Ok()) << built.ErrorText();
        play = PanelPlay::Default();
        start = Component<PanelStart>("Canvas/PanelStart", true);
        next = Component<engine::Button>("Canvas/PanelPlay/NextButton", true);
        fill = Component<engine::Image>("Canvas/PanelPlay/ProgressBar/Fill", true);
        praise = Component<engine::Text>("Canvas/PanelPlay/ProgressText", true);
    }

    /// The first object, depth first, inactive ones included, whose own name and nearest
    /// ancestors' names end `path` ("Tools/Spatula").
    engine::GameObject* Find(const std::string& path) {
        for (engine::GameObject* go : tw.scene().Roots())
            if (engine::GameObject* hit = FindBelow(*go, path)) return hit;
        return nullptr;
    }
    /// The transform of Find(path), or nullptr.
    engine::Transform* TransformOf(const std::string& path) {
        engine::GameObject* go = Find(path);
        return go ? &go->transform() : nullptr;
    }
    /// The component T of Find(path); nullptr when the object is inactive, unless `includeInactive`.
    template <class T>
    T* Component(const std::string& path, bool includeInactive = false) {
        engine::GameObject* go = Find(path);
        if (!go || (!includeInactive && !go->ActiveInHierarchy())) return nullptr;
        return go->GetComponent<T>();
    }

    // --- pointer (screen pixels; the screen is 720 x 1280) ---
    engine::InputService& Input() { return tw.world().Service<engine::InputService>(); }
    /// Feeds a press and runs frames until a physics step has seen it.
    void Press(float x = 360, float y = 640) {
        Input().PointerDown({x, y});
        StepWithPhysics();
    }
    void MoveTo(float x, float y) {
        Input().PointerMove({x, y});
        tw.Step();
    }
    /// Feeds a release and runs frames until a physics step has seen it.
    void Release() {
        Input().PointerUp(Input().Position());
        StepWithPhysics();
    }
    /// Runs frames until one of them ran a physics step.
    void StepWithPhysics() {
        const double before = tw.world().time().fixedElapsed;
        do {
            tw.Step();
        } while (tw.world().time().fixedElapsed == before);
    }
    /// The screen point of a world point, through the main camera.
    static engine::Vector2 ScreenOf(const engine::Vector3& world) {
        const engine::Vector3 s = engine::Camera::Main()->WorldToScreenPoint(world);
        return {s.x, s.y};
    }

    /// Whether the play screen's next button is shown.
    bool NextShown() const { return next && next->gameObject().ActiveSelf(); }
    /// The clips started by the tools' sound sets (their sources are "Audio Source"), in order.
    std::vector<std::string> Sounds() const {
        std::vector<std::string> names;
        for (const engine::AudioEvent& e : audio->Starts())
            if (e.sourceName == "Audio Source") names.push_back(e.clipName);
        return names;
    }

    engine::testing::TestWorld tw;
    engine::RecordingAudioDevice* audio = nullptr;
    // The screens' widgets, found by Load.
    PanelPlay* play = nullptr;
    PanelStart* start = nullptr;
    engine::Button* next = nullptr;
    engine::Image* fill = nullptr;
    engine::Text* praise = nullptr;

private:
    static bool Ends(const engine::GameObject& go, const std::string& path) {
        std::string rest = path;
        for (const engine::Transform* t = &go.transform(); t; t = t->Parent()) {
            const std::size_t slash = rest.rfind('/');
            const std::string last = slash == std::string::npos ? rest : rest.substr(slash + 1);
            if (last != t->gameObject().Name()) return false;
            if (slash == std::string::npos) return true;
            rest = rest.substr(0, slash);
        }
        return false;
    }
    static engine::GameObject* FindBelow(engine::GameObject& go, const std::string& path) {
        if (Ends(go, path)) return &go;
        for (engine::Transform* child : go.transform().Children())
            if (engine::GameObject* hit = FindBelow(child->gameObject(), path)) return hit;
        return nullptr;
    }

    std::filesystem::path root_;
};

}  // namespace stage_test
