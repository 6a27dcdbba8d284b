// game/ui/ga_manager.h — starts the analytics session when the scene starts.
//
// GAManager initialises the analytics service once, at its creation (Awake), and does nothing
// else; the screens record the progression events (panel_start.h, panel_win.h).
#pragma once

#include "engine/assets/fields.h"
#include "engine/core/behaviour.h"

class GAManager : public engine::Behaviour {
public:
    static void Describe(engine::TypeInfo<GAManager>&) {}

protected:
    void Awake() override;
};
