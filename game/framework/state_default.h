// game/framework/state_default.h — the records of a state machine's states.
//
// A state is a record of callbacks: a transition condition, an entry action, an exit action
// (receiving the id of the state entered next) and a spare per-state slot (Handle) that the
// machine never calls. A state machine is a map from integer state ids to such records, filled
// with Functions::AddState (functions.h); UIManager (ui_manager.h) runs the game's one machine.
//
// C++ cannot give a class and a class template the same name, so the plain record is the
// template's void case: StateDefault<> is the untyped record, StateDefault<T> the typed variant
// whose actions take one T.
#pragma once

#include <map>

#include "engine/core/event.h"

template <class T = void>
class StateDefault {
public:
    /// May the machine enter this state from the state `from`?
    using TransitionCondition = engine::Condition<int>;

    TransitionCondition Condition = DefaultCondition();
    engine::Action<T> Handle = DefaultAction();
    engine::Action<T> OnStart = DefaultAction();
    engine::Action<T> OnEnd = DefaultAction();

private:
    // Created once per T and shared by every record.
    static const TransitionCondition& DefaultCondition() {
        static const TransitionCondition always([](int) { return true; });
        return always;
    }
    static const engine::Action<T>& DefaultAction() {
        static const engine::Action<T> nothing([](T) {});
        return nothing;
    }
};

template <>
class StateDefault<void> {
public:
    /// May the machine enter this state from the state `from`?
    using TransitionCondition = engine::Condition<int>;

    TransitionCondition Condition = DefaultCondition();
    /// A per-state slot the machine never calls.
    engine::Action<> Handle = DefaultAction();
    /// Called when the state is entered.
    engine::Action<> OnStart = DefaultAction();
    /// Called when the state is left, with the id of the state entered next.
    engine::Action<int> OnEnd = DefaultExit();

private:
    // Created once and shared by every record.
    static const TransitionCondition& DefaultCondition();
    static const engine::Action<>& DefaultAction();
    static const engine::Action<int>& DefaultExit();
};

/// A state machine: state id to state record.
using StatesMap = std::map<int, StateDefault<>>;
