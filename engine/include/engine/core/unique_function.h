// engine/core/unique_function.h — a callable that is moved, never copied.
//
// UniqueFunction<R(A...)> holds any callable invocable as const with A... and returning R, like
// std::function, but it can only be moved. Not being copyable, it needs no copy of its callable's
// code, and it carries no run-time type information: a type built from many distinct lambdas (the
// content loaders compile one per field type) costs a fraction of std::function's code. Calling
// an empty one is a programming error.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

template <class Signature>
class UniqueFunction;

template <class R, class... A>
class UniqueFunction<R(A...)> {
public:
    UniqueFunction() = default;
    UniqueFunction(std::nullptr_t) {}
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, UniqueFunction> &&
                                                std::is_invocable_r_v<R, const std::decay_t<F>&, A...>>>
    UniqueFunction(F&& f) : holder_(std::make_unique<Holder<std::decay_t<F>>>(std::forward<F>(f))) {}

    UniqueFunction(UniqueFunction&&) noexcept = default;
    UniqueFunction& operator=(UniqueFunction&&) noexcept = default;
    UniqueFunction(const UniqueFunction&) = delete;
    UniqueFunction& operator=(const UniqueFunction&) = delete;

    explicit operator bool() const { return holder_ != nullptr; }
    R operator()(A... args) const { return holder_->Call(std::forward<A>(args)...); }

private:
    struct Base {
        virtual ~Base() = default;
        virtual R Call(A... args) const = 0;
    };
    template <class F>
    struct Holder final : Base {
        template <class G>
        explicit Holder(G&& g) : f(std::forward<G>(g)) {}
        R Call(A... args) const override { return f(std::forward<A>(args)...); }
        F f;
    };
    std::unique_ptr<Base> holder_;
};

}  // namespace engine
