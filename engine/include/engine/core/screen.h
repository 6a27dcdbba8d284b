// engine/core/screen.h — the size of the current world's screen in pixels.
//
// The host sets it (window framebuffer size, or --size headless; 720x1280 by default) before
// each frame; cameras take their aspect from it and the UI canvas its scale.
#pragma once

namespace engine {

class Screen {
public:
    static int Width();
    static int Height();
    /// Sizes below 1 are raised to 1.
    static void SetSize(int width, int height);
};

}  // namespace engine
