/*
 * Static access to the screen size held by the current World; without one, reads give 720 by 1280
 * and writes are dropped.
 */
#include "engine/core/screen.h"

#include "engine/core/world.h"

namespace engine {

int Screen::Width() {
    World* w = World::Current();
    return w ? w->ScreenWidth() : 720;
}
int Screen::Height() {
    World* w = World::Current();
    return w ? w->ScreenHeight() : 1280;
}
void Screen::SetSize(int width, int height) {
    if (World* w = World::Current()) w->SetScreenSize(width, height);
}

}  // namespace engine
