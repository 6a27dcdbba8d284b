/*
 * Supplies the do-nothing callbacks and the always-true condition that untyped state records start
 * with.
 */
#include "game/framework/state_default.h"

const StateDefault<>::TransitionCondition& StateDefault<void>::DefaultCondition() {
    // Built on first use, so static initialisation order does not matter.
    static const TransitionCondition always([](int) { return true; });
    return always;
}

const engine::Action<>& StateDefault<void>::DefaultAction() {
    static const engine::Action<> nothing([] {});
    return nothing;
}

const engine::Action<int>& StateDefault<void>::DefaultExit() {
    static const engine::Action<int> nothing([](int) {});
    return nothing;
}
