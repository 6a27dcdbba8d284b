// engine/routine/routine.h — resumable routines: the coroutine type and what it can wait for.
//
// A routine is a C++ coroutine returning Routine, started on a behaviour with StartRoutine
// (scheduler.h). Its first segment runs inside the start call; each `co_await` of a wait below ends
// a segment, and the world's RoutineScheduler resumes it in the Routines phase of a later frame
// (after Update, before tweens):
//   co_await NextFrame();                  the next frame
//   co_await WaitForSeconds(s);            the first later frame by which s seconds of game
//                                          (scaled) time have passed; never at time scale 0
//   co_await WaitForSecondsRealtime(s);    the same in real (unscaled) time
//   co_await WaitUntil(pred) / WaitWhile(pred);  the first later frame whose check passes
//   co_await OtherRoutine(args);           runs the child on the same owner at once; the parent
//                                          goes on as soon as the child ends (in the same frame)
// Every wait suspends for at least one frame, even WaitForSeconds(0). An exception leaving a
// child is rethrown at the parent's co_await; one leaving the outermost routine is logged and
// stops it. Only these awaitables can be awaited inside a Routine (anything else fails to compile).
#pragma once

#include <concepts>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/routine/coroutine.h"

namespace engine {

namespace detail {
struct RoutineState;
/// Base of the engine's wait types; marks what a Routine may co_await.
struct RoutineWaitTag {};
}  // namespace detail

class Routine;

template <class T>
concept RoutineAwaitable = std::derived_from<std::remove_cvref_t<T>, detail::RoutineWaitTag> ||
    std::same_as<std::remove_cvref_t<T>, Routine>;

/// The return type of a routine coroutine. Owns its coroutine frame until it is started (or
/// awaited); a Routine that is never started is freed without running.
class Routine {
public:
    struct promise_type {
        Routine get_return_object() noexcept { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        std::suspend_always final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept { exception = std::current_exception(); }

        template <class A>
        requires RoutineAwaitable<A> A && await_transform(A&& awaitable)
        const noexcept { return std::forward<A>(awaitable); }

        // Engine internal: the scheduler's record of the running routine, the exception that
        // left this frame, and one that left the child this frame awaited.
        detail::RoutineState* state = nullptr;
        std::exception_ptr exception;
        std::exception_ptr childException;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})), parent_(other.parent_) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Free();
            handle_ = std::exchange(other.handle_, {});
            parent_ = other.parent_;
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Free(); }

    /// True while this object still holds a routine that has not been started or awaited.
    bool Valid() const noexcept { return static_cast<bool>(handle_); }

    // Awaiting a routine from another routine (see the overview). An empty Routine completes at once.
    bool await_ready() const noexcept { return !handle_; }
    bool await_suspend(Handle parent);
    void await_resume();

    /// Engine internal: hands the frame over to the scheduler.
    Handle Release() noexcept { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle handle) noexcept : handle_(handle) {}
    void Free() noexcept {
        if (handle_) std::exchange(handle_, {}).destroy();
    }

    Handle handle_;
    Handle parent_;  // the awaiting frame, for rethrowing the child's exception
};

/// Resumes in the Routines phase of the next frame.
class NextFrame : public detail::RoutineWaitTag {
public:
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle routine) const;
    void await_resume() const noexcept {}
};

/// Resumes on the first later frame by which `seconds` of scaled game time have passed since the
/// wait began. Zero or negative: the next frame.
class WaitForSeconds : public detail::RoutineWaitTag {
public:
    explicit WaitForSeconds(float seconds) : seconds_(seconds) {}
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle routine) const;
    void await_resume() const noexcept {}

private:
    float seconds_;
};

/// As WaitForSeconds, in unscaled real seconds (ignores the time scale).
class WaitForSecondsRealtime : public detail::RoutineWaitTag {
public:
    explicit WaitForSecondsRealtime(float seconds) : seconds_(seconds) {}
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle routine) const;
    void await_resume() const noexcept {}

private:
    float seconds_;
};

/// Checks `predicate` once per frame from the next frame on; resumes in the first frame it is true.
class WaitUntil : public detail::RoutineWaitTag {
public:
    explicit WaitUntil(std::function<bool()> predicate) : predicate_(std::move(predicate)) {}
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle routine);
    void await_resume() const noexcept {}

private:
    std::function<bool()> predicate_;
};

/// Checks `predicate` once per frame from the next frame on; resumes in the first frame it is false.
class WaitWhile : public detail::RoutineWaitTag {
public:
    explicit WaitWhile(std::function<bool()> predicate) : predicate_(std::move(predicate)) {}
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle routine);
    void await_resume() const noexcept {}

private:
    std::function<bool()> predicate_;
};

}  // namespace engine
