// tests/game/tools/wash_tools_fixture.h — the washing tools in a small scene built from content.
//
// The camera looks along +Z from (0, 4, -10) (vertical field of view 40, no camera brain):
//   HorseBody   a 10 x 8 x 1 box on layer 9 centred at (0, 4, 0): what the sponge lathers;
//   Sponge      at (0, 4, -3), with its particle effect "Foam" as a child; its settings cast on
//               layer 9 and fill its pool from props/bubble (a FoamBubbles with a sphere
//               collider on layer 10);
//   Tube        at (0, 4, -4), its nozzle "Nozzle" 0.5 ahead with the jet "Jet" and the spray
//               "Spray" (both play on awake); its aim pivot "Aim/Pivot" at (0, 4, 0) and aim point
//               "Aim/Point" (turned by `pointEuler`); its hose "Hose": a rope of three points
//               hanging from a locked first point, with a drawn segment between the first two.
// A ToolDriver hands the pointer to `driver->tool` in every physics step, as a stage does. The
// tools' sound sets are "scrub"/"scrub_stop" and "water_run"/"water_stop" (long moving clips).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/assets/asset_database.h"
#include "engine/render/particle_system.h"
#include "game/dirt/rope.h"
#include "game/tools/sponge.h"
#include "game/tools/sponge_settings.h"
#include "game/tools/tube.h"
#include "game/tools/tube_settings.h"
#include "support/stage_fixture.h"

namespace wash_test {

using stage_test::ToolDriver;

struct Options {
    bool settings = true;              // hand the settings to the tools before their first frame
    engine::Vector3 pointEuler{0.0f};  // the aim point's rotation
};

class WashWorld : public stage_test::StageWorld {
public:
    explicit WashWorld(const Options& o = {}) {
        Write("props/bubble.json", R"({"type": "Template", "name": "Bubble", "layer": 10,
  "components": [{"type": "SphereCollider", "radius": 0.1}, {"type": "FoamBubbles"}]})");
        Write("data/sponge.json",
              R"({"type": "SpongeSettings", "_foamBubble": "props/bubble", "_layerMask": [9],
  "_sounds": {"type": "ToolSounds", "_minVolume": 0, "_maxVolume": 1,
              "_moving": [{"type": "Sound", "name": "scrub", "length": 5, "sampleRate": 1000}],
              "_stop": [{"type": "Sound", "name": "scrub_stop", "length": 0.1, "sampleRate": 1000}]}})");
        Write("data/tube.json", R"({"type": "TubeSettings", "_layerMask": 1024,
  "_sounds": {"type": "ToolSounds", "_minVolume": 0, "_maxVolume": 1,
              "_moving": [{"type": "Sound", "name": "water_run", "length": 5, "sampleRate": 1000}],
              "_stop": [{"type": "Sound", "name": "water_stop", "length": 0.1, "sampleRate": 1000}]}})");
        Write("scenes/wash.json", Scene(o));
        Load("scenes/wash");

        sponge = Component<Sponge>("Sponge", true);
        tube = Component<Tube>("Tube", true);
        rope = Component<Rope>("Hose", true);
        horse = TransformOf("HorseBody");
        pivot = TransformOf("Aim/Pivot");
        point = TransformOf("Aim/Point");
        nozzle = TransformOf("Tube/Nozzle");
        foam = Component<engine::ParticleSystem>("Sponge/Foam", true);
        jet = Component<engine::ParticleSystem>("Tube/Nozzle/Jet", true);
        spray = Component<engine::ParticleSystem>("Tube/Nozzle/Spray", true);
        if (o.settings) {
            auto& db = tw.world().Service<engine::AssetDatabase>();
            auto spongeSettings = db.Load<SpongeSettings>("data/sponge");
            auto tubeSettings = db.Load<TubeSettings>("data/tube");
            EXPECT_TRUE(spongeSettings.Ok() && tubeSettings.Ok());
            if (sponge && spongeSettings.Ok()) sponge->SetSettings(spongeSettings.Value());
            if (tube && tubeSettings.Ok()) tube->SetSettings(tubeSettings.Value());
        }
        driver = tw.scene().CreateGameObject("Driver")->AddComponent<ToolDriver>();
    }

    /// Presses on the tool's screen point and runs until the drag has started.
    void Grab(DraggedObject& tool) {
        driver->tool = &tool;
        const engine::Vector2 at = ScreenOf(tool.transform().Position());
        Input().PointerDown(at);
        StepWithPhysics();
    }
    /// Moves the pointer by (dx, dy) pixels in each of `frames` frames.
    void Stroke(float dx, float dy, int frames) {
        for (int i = 0; i < frames; ++i) {
            const engine::Vector2 p = Input().Position();
            Input().PointerMove({p.x + dx, p.y + dy});
            tw.Step();
        }
    }
    Sponge* sponge = nullptr;
    Tube* tube = nullptr;
    Rope* rope = nullptr;
    engine::Transform* horse = nullptr;
    engine::Transform* pivot = nullptr;
    engine::Transform* point = nullptr;
    engine::Transform* nozzle = nullptr;
    engine::ParticleSystem* foam = nullptr;
    engine::ParticleSystem* jet = nullptr;
    engine::ParticleSystem* spray = nullptr;
    ToolDriver* driver = nullptr;

private:
    static std::string Vec(const engine::Vector3& v) {
        return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
    }
    static std::string Scene(const Options& o) {
        return R"({"type": "Scene", "roots": [
  {"name": "Main Camera", "transform": {"position": [0, 4, -10]},
   "components": [{"type": "Camera", "isMain": true, "fieldOfView": 40}]},
  {"name": "Touch", "components": [{"type": "TouchManager"}]},
  {"name": "HorseBody", "layer": 9, "transform": {"position": [0, 4, 0]},
   "components": [{"type": "BoxCollider", "size": [10, 8, 1]}]},
  {"name": "Sponge", "transform": {"position": [0, 4, -3]}, "components": [{"type": "Sponge"}],
   "children": [{"name": "Foam", "components": [{"type": "ParticleSystem", "playOnAwake": false}]}]},
  {"name": "Tube", "transform": {"position": [0, 4, -4]},
   "components": [{"type": "Tube", "_waterPlane": {"$ref": "Tube/Nozzle/Spray", "component": "ParticleSystem"},
                   "_pivot": "Aim/Pivot", "_ray": "Tube/Nozzle", "_point": "Aim/Point", "_rope": "Hose"}],
   "children": [{"name": "Nozzle", "transform": {"position": [0, 0, 0.5]}, "children": [
       {"name": "Jet", "components": [{"type": "ParticleSystem"}]},
       {"name": "Spray", "components": [{"type": "ParticleSystem"}]}]}]},
  {"name": "Aim", "children": [
    {"name": "Pivot", "transform": {"position": [0, 4, 0]}},
    {"name": "Point", "transform": {"position": [0, 4, 0], "rotation": )" +
               Vec(o.pointEuler) + R"(}}]},
  {"name": "Hose", "components": [{"type": "Rope", "points": ["Hose/P0", "Hose/P1", "Hose/P2"], "NumIteraion": 4,
       "FixedLenght": true, "RopeLenght": 3, "LenghtRatio": 1, "Smooth": 0.1, "UseUniyGravity": false,
       "GravityScale": [0, -9.81, 0]}],
   "children": [{"name": "P0", "transform": {"position": [3, 6, -4]}, "components": [{"type": "Point", "locked": true}]},
                {"name": "P1", "transform": {"position": [3, 5, -4]},
                 "components": [{"type": "Point", "prevPosition": [3, 5, -4]}]},
                {"name": "P2", "transform": {"position": [3, 4, -4]}, "components": [{"type": "Point"}]},
                {"name": "Segment", "components": [{"type": "RopeSegment", "_from": "Hose/P0", "_to": "Hose/P1",
                                                     "_thickness": 0.05}]}]}
]})";
    }
};

}  // namespace wash_test
