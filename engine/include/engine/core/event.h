// engine/core/event.h — actions with identity, and events (subscribe, unsubscribe, invoke).
//
// An Action is a callable that can be compared: two actions bound to the same method of the same
// target are equal, so an event can remove a handler by naming it again. An action bound to an
// engine Object holds it weakly and does nothing once the object is destroyed. A free function is
// equal to itself; a lambda is equal only to copies of the same Action.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/object.h"

namespace engine {

template <class R, class... Args>
class BasicAction {
public:
    BasicAction() = default;
    BasicAction(std::nullptr_t) {}

    /// Wraps a callable; equal only to copies of this Action.
    template <class F>
    requires(std::is_invocable_r_v<R, F, Args...> && !std::is_same_v<std::decay_t<F>, BasicAction> &&
             !std::is_same_v<std::decay_t<F>, std::nullptr_t>) BasicAction(F&& f)
        : fn_(std::forward<F>(f)), identity_(std::make_shared<char>()) {}

    /// Binds `method` on `target`. An engine Object target is held weakly.
    template <class T, class M>
    requires std::is_member_function_pointer_v<M>
    static BasicAction Bind(T* target, M method) {
        BasicAction a;
        if constexpr (std::is_base_of_v<Object, T>) {
            Ref<T> weak(target);
            a.fn_ = [weak, method](Args... args) -> R {
                if (T* t = weak.Get()) return (t->*method)(std::forward<Args>(args)...);
                if constexpr (!std::is_void_v<R>) return R{};
            };
        } else {
            a.fn_ = [target, method](Args... args) -> R {
                return (target->*method)(std::forward<Args>(args)...);
            };
        }
        a.target_ = target;
        a.methodType_ = std::type_index(typeid(M));
        static_assert(sizeof(M) <= sizeof(a.method_), "member pointer too large");
        std::memcpy(a.method_.data(), &method, sizeof(M));
        return a;
    }

    /// Wraps a free function; equal to any other Action of the same function.
    static BasicAction From(R (*function)(Args...)) {
        BasicAction a;
        a.fn_ = function;
        a.target_ = reinterpret_cast<const void*>(function);
        a.methodType_ = std::type_index(typeid(function));
        return a;
    }

    explicit operator bool() const { return static_cast<bool>(fn_); }
    R operator()(Args... args) const { return fn_(std::forward<Args>(args)...); }

    bool operator==(const BasicAction& o) const {
        if (!fn_ || !o.fn_) return !fn_ && !o.fn_;
        if (identity_ || o.identity_) return identity_ == o.identity_;
        return target_ == o.target_ && methodType_ == o.methodType_ && method_ == o.method_;
    }
    bool operator==(std::nullptr_t) const { return !fn_; }

private:
    std::function<R(Args...)> fn_;
    std::shared_ptr<char> identity_;  // set for wrapped callables
    const void* target_ = nullptr;
    std::type_index methodType_ = std::type_index(typeid(void));
    std::array<unsigned char, 16> method_{};
};

/// An action returning nothing.
template <class... Args>
using Action = BasicAction<void, Args...>;

/// A condition delegate: an action returning bool.
template <class... Args>
using Condition = BasicAction<bool, Args...>;

/// A list of actions invoked in the order they were added. Handlers may add or remove handlers
/// (or clear the event) while it is being invoked: additions wait for the next Invoke, removals
/// take effect at once.
template <class... Args>
class Event {
public:
    void Add(Action<Args...> action) {
        if (action) handlers_.push_back(Slot{std::move(action), true});
    }
    /// Removes the most recently added handler equal to `action`; returns whether one was found.
    bool Remove(const Action<Args...>& action) {
        for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
            if (it->live && it->action == action) {
                it->live = false;
                Compact();
                return true;
            }
        }
        return false;
    }
    void Clear() {
        for (auto& s : handlers_) s.live = false;
        Compact();
    }
    int Count() const {
        int n = 0;
        for (auto& s : handlers_) n += s.live ? 1 : 0;
        return n;
    }
    bool Empty() const { return Count() == 0; }

    void Invoke(Args... args) {
        const std::size_t n = handlers_.size();
        ++invoking_;
        for (std::size_t i = 0; i < n && i < handlers_.size(); ++i) {
            if (!handlers_[i].live) continue;
            Action<Args...> a = handlers_[i].action;  // the handler may remove itself
            a(args...);
        }
        --invoking_;
        Compact();
    }

    Event& operator+=(Action<Args...> a) {
        Add(std::move(a));
        return *this;
    }
    Event& operator-=(const Action<Args...>& a) {
        Remove(a);
        return *this;
    }

private:
    struct Slot {
        Action<Args...> action;
        bool live;
    };
    void Compact() {
        if (invoking_ == 0) std::erase_if(handlers_, [](const Slot& s) { return !s.live; });
    }
    std::vector<Slot> handlers_;
    int invoking_ = 0;
};

}  // namespace engine
