// game/framework/disable_destroyer.h — removes the inactive children of its object at creation.
//
// Lets authors keep switched-off variants in a template without shipping them: at Awake each
// direct child whose own active flag is off is destroyed at the end of the frame. Active children
// and deeper descendants are left alone.
#pragma once

#include "engine/assets/fields.h"
#include "engine/core/behaviour.h"

class DisableDestroyer : public engine::Behaviour {
public:
    static void Describe(engine::TypeInfo<DisableDestroyer>&) {}

protected:
    void Awake() override;
};
