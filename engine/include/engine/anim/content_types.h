// engine/anim/content_types.h — the animation classes and resources that content files can name.
//
// Components: Animation (clips by asset, a default clip, play automatically) and Animator (named
// states, a default state). Asset type "AnimationClip": a clip definition (clip_definition.h) as
// JSON,
//   {"type": "AnimationClip", "name": "Panel In", "length": 0.5, "wrapMode": "Once",
//    "curves": [{"path": "", "type": "CanvasGroup", "property": "alpha", "shape": "linear",
//                "keys": [{"time": 0, "value": 0}, {"time": 0.5, "value": 1}]}]}
// checked when it loads: an unknown property, wrap mode or shape is a content error at its JSON
// pointer. The properties a clip names must be registered (animated_property.h) before the clip
// loads; RegisterEngineContentTypes registers the engine's. Called once at start-up; clips are
// built when content loads, never per frame.
#pragma once

namespace engine {

class AssetDatabase;

/// Registers Animation, Animator and the AnimationClip loader with `db`.
void RegisterAnimContentTypes(AssetDatabase& db);

}  // namespace engine
