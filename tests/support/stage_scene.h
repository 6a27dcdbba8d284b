// tests/support/stage_scene.h — the main scene a test or benchmark plays one level in, as content
// text, and a writer for content files.
//
// The scene holds what the game's real main scene has around a level: the initializer publishing
// the tuning data, a main camera with no camera brain (so the geometry stays put), the camera rig
// with its start, play and finish cameras, a source with the random sounds, the state manager,
// the canvas with the start, play, win and lose screens (the fixed names of the main scene), the
// touch area, and the level manager with the one level. No gtest here: benchmarks use it too.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace stage_test {

/// Writes `text` to the content file `id` below `root` (`id` with its extension, folders made).
inline void WriteContentFile(const std::filesystem::path& root, const std::string& id,
                             const std::string& text) {
    const auto path = root / id;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

struct MainSceneOptions {
    /// The template id of the level manager's one level ("levels/hoof").
    std::string level;
    /// The main camera's position (a JSON array); it looks along +Z with a 40 degree view.
    std::string camera = "[0, 0, -10]";
    /// The touch area: false, a TouchManager on a root object of its own; true, on a
    /// transparent full-screen image that is the canvas's first child, under the panels.
    bool touchOnCanvas = false;
    /// The screens laid out for pointer tests: the buttons are rects at the bottom of the screen
    /// (start, win's next and restart 200 x 100 at (360, 200), play's next 100 x 100 at
    /// (660, 60)) and the labels and bars are no ray-cast targets. Otherwise the widgets have no
    /// rects of their own.
    bool laidOut = false;
    /// The components of the play and finish cameras, and more children of the rig (each
    /// starting with ", ").
    std::string playCamera = R"({"type": "VirtualCamera"})";
    std::string finishCamera = R"({"type": "VirtualCamera"})";
    std::string rigChildren;
};

/// The main scene's JSON for `o`.
inline std::string MainScene(const MainSceneOptions& o) {
    // A rect transform of `w` x `h` pixels centred on (x, y) from the bottom-left.
    auto rect = [](int x, int y, int w, int h) {
        return R"({"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [)" +
               std::to_string(x) + ", " + std::to_string(y) + R"(], "sizeDelta": [)" + std::to_string(w) +
               ", " + std::to_string(h) + "]}, ";
    };
    const std::string text =
        o.laidOut ? R"({"type": "Text", "raycastTarget": false})" : R"({"type": "Text"})";
    const std::string image =
        o.laidOut ? R"({"type": "Image", "raycastTarget": false})" : R"({"type": "Image"})";
    const std::string button = o.laidOut ? rect(360, 200, 200, 100) : "";
    const std::string nextButton = o.laidOut ? rect(660, 60, 100, 100) : "";
    const std::string touchRoot = o.touchOnCanvas ? "" : R"(
  {"name": "Touch", "components": [{"type": "TouchManager"}]},)";
    const std::string touchOnCanvas = !o.touchOnCanvas ? "" : R"(
    {"name": "Touch", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                                     {"type": "Image", "color": [0, 0, 0, 0]}, {"type": "TouchManager"}]},)";
    return R"({"type": "Scene", "roots": [
  {"name": "Initializer", "components": [{"type": "ScriptableInitializer", "_data": ["data/main"]}]},
  {"name": "Main Camera", "transform": {"position": )" +
           o.camera + R"(},
   "components": [{"type": "Camera", "isMain": true, "fieldOfView": 40}]},)" +
           touchRoot + R"(
  {"name": "CameraRig", "components": [{"type": "CameraController", "_startCamera": "CameraRig/StartCam",
                                        "_playCamera": "CameraRig/PlayCam", "_finishCamera": "CameraRig/FinishCam"}],
   "children": [{"name": "StartCam", "components": [{"type": "VirtualCamera"}]},
                {"name": "PlayCam", "components": [)" +
           o.playCamera + R"(]},
                {"name": "FinishCam", "components": [)" +
           o.finishCamera + "]}" + o.rigChildren + R"(]},
  {"name": "Sounds", "components": [{"type": "AudioSource"},
     {"type": "RandomSounds", "_clips": [{"type": "Sound", "name": "neigh", "length": 0.5, "sampleRate": 1000}],
      "_minDelay": 100, "_maxDelay": 100}]},
  {"name": "UIManager", "components": [{"type": "UIManager", "PanelStart": "Canvas/PanelStart",
      "PanelPlay": "Canvas/PanelPlay", "PanelLose": "Canvas/PanelLose", "PanelWin": "Canvas/PanelWin"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
           touchOnCanvas + R"(
    {"name": "PanelStart", "components": [{"type": "Panel"},
       {"type": "PanelStart", "_levelText": "Canvas/PanelStart/LevelText", "_startButton": "Canvas/PanelStart/StartButton"}],
     "children": [{"name": "LevelText", "components": [)" +
           text + R"(]},
                  {"name": "StartButton", "components": [)" +
           button + R"({"type": "Image"}, {"type": "Button"}]}]},
    {"name": "PanelPlay", "components": [{"type": "Panel"},
       {"type": "PanelPlay", "_panel": "Canvas/PanelPlay", "_next": "Canvas/PanelPlay/NextButton",
        "_bar": "Canvas/PanelPlay/ProgressBar/Fill", "_text": "Canvas/PanelPlay/ProgressText"}],
     "children": [{"name": "ProgressBar", "components": [)" +
           image + R"(],
                   "children": [{"name": "Fill", "components": [)" +
           image + R"(]}]},
                  {"name": "ProgressText", "components": [)" +
           text + R"(]},
                  {"name": "NextButton", "components": [)" +
           nextButton + R"({"type": "Image"}, {"type": "Button"}]}]},
    {"name": "PanelWin", "components": [{"type": "Panel"},
       {"type": "PanelWin", "_levelText": "Canvas/PanelWin/LevelText", "_nextButton": "Canvas/PanelWin/NextButton"}],
     "children": [{"name": "LevelText", "components": [)" +
           text + R"(]},
                  {"name": "NextButton", "components": [)" +
           button + R"({"type": "Image"}, {"type": "Button"}]}]},
    {"name": "PanelLose", "components": [{"type": "Panel"},
       {"type": "PanelLose", "_levelText": "Canvas/PanelLose/LevelText", "_restartButton": "Canvas/PanelLose/RestartButton"}],
     "children": [{"name": "LevelText", "components": [)" +
           text + R"(]},
                  {"name": "RestartButton", "components": [)" +
           button + R"({"type": "Image"}, {"type": "Button"}]}]}]},
  {"name": "LevelManager", "components": [{"type": "LevelManager", "Levels": [{"LevelPrefab": ")" +
           o.level + R"("}]}]}
]})";
}

}  // namespace stage_test
