// A tween of a value read and written through functions, and what keeps it alive.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "tween/tween_state.h"

namespace engine::detail {

/// What a value tween lives by: an engine Object, or a shared asset held weakly.
struct TweenLifetime {
    Ref<Object> object;
    std::weak_ptr<const void> asset;
    bool byAsset = false;

    static TweenLifetime Of(Object* o) { return {Ref<Object>(o), {}, false}; }
    static TweenLifetime Of(const std::shared_ptr<const void>& a) { return {{}, a, true}; }
    bool Alive() const { return byAsset ? !asset.expired() : static_cast<bool>(object); }
};

inline float LerpValue(float a, float b, float t) {
    return a + (b - a) * t;
}
inline Vector2 LerpValue(const Vector2& a, const Vector2& b, float t) {
    return a + (b - a) * t;
}
inline Vector3 LerpValue(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * t;
}
inline Color LerpValue(const Color& a, const Color& b, float t) {
    return Color::LerpUnclamped(a, b, t);
}

// A value of type T read and written through functions, alive while its lifetime lives.
template <class T>
class ValueDriver : public TweenDriver {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(T)>;
    // Resolves (start, given end, relative) into the end of the interpolation.
    using Resolver = T (*)(const T& start, const T& end, bool relative);

    ValueDriver(TweenLifetime lifetime, Getter getter, Setter setter, const T& end,
                Resolver resolve = nullptr)
        : lifetime_(std::move(lifetime)),
          get_(std::move(getter)),
          set_(std::move(setter)),
          given_(end),
          resolve_(resolve) {}

    bool TargetAlive() const override { return lifetime_.Alive(); }

    void Begin(bool relative) override {
        start_ = get_();
        if (resolve_) {
            end_ = resolve_(start_, given_, relative);
            finish_ = relative ? end_ : given_;
        } else {
            end_ = relative ? start_ + given_ : given_;
            finish_ = end_;
        }
    }
    void Apply(float t, Ease ease) override { set_(LerpValue(start_, end_, tween::Evaluate(ease, t))); }
    void Finish() override { set_(finish_); }

private:
    TweenLifetime lifetime_;
    Getter get_;
    Setter set_;
    T given_;
    T start_{};
    T end_{};
    T finish_{};  // written at the end: the given end itself unless relative, so it lands exactly
    Resolver resolve_;
};

}  // namespace engine::detail
