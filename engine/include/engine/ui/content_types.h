// engine/ui/content_types.h — the interface classes that content files can name.
//
// Components: RectTransform, Canvas, CanvasGroup, Image, Text, Button (their fields are described
// in ui/content_types.cpp and listed in docs/content.md). Button click listeners are code, not
// content. The properties clips may animate on these classes (CanvasGroup alpha, graphic colours,
// RectTransform anchoredPosition) are registered by RegisterEngineContentTypes, which knows both
// this module and the animation module. Called once at start-up; nothing here runs per frame.
#pragma once

namespace engine {

class AssetDatabase;

/// Registers the interface components with `db`'s component registry.
void RegisterUiContentTypes(AssetDatabase& db);

}  // namespace engine
