/*
 * Starts tweens of a material's named float or color property. Both entry points supply just a
 * getter and setter pair to one template, which wraps them in closures over a weak reference and
 * hands them to a ValueDriver. The tween then runs under the current world's manager without
 * keeping the material alive, and it stops silently once the material has gone.
 */
#include "engine/tween/material_tweens.h"

#include <utility>

#include "tween/value_driver.h"

namespace engine::tween {

namespace {

template <class T, class Get, class Set>
Tween StartMaterial(const std::shared_ptr<Material>& material, std::string property, const T& end,
                    float duration, Get get, Set set) {
    World* world = World::Current();
    if (!world || !material) return Tween();
    std::weak_ptr<Material> weak = material;
    // One string shared by both closures, so copying either copies a pointer and not the text.
    auto name = std::make_shared<const std::string>(std::move(property));
    // The lock is belt and braces: the manager only calls these while the material lives.
    auto getter = [weak, name, get]() -> T {
        auto m = weak.lock();
        return m ? get(*m, *name) : T{};
    };
    auto setter = [weak, name, set](T v) {
        if (auto m = weak.lock()) set(*m, *name, v);
    };
    // The property is not read here: the driver reads its start value in Begin, after the delay,
    // so a change made before then is picked up.
    return detail::StartTween(world,
                              std::make_unique<detail::ValueDriver<T>>(
                                  detail::TweenLifetime::Of(std::static_pointer_cast<const void>(material)),
                                  std::move(getter), std::move(setter), end),
                              duration);
}

}  // namespace

Tween MaterialFloat(const std::shared_ptr<Material>& material, std::string property, float end,
                    float duration) {
    return StartMaterial<float>(
        material, std::move(property), end, duration,
        [](const Material& m, const std::string& p) { return m.GetFloat(p); },
        [](Material& m, const std::string& p, float v) { m.SetFloat(p, v); });
}

Tween MaterialColor(const std::shared_ptr<Material>& material, std::string property, const Color& end,
                    float duration) {
    return StartMaterial<Color>(
        material, std::move(property), end, duration,
        [](const Material& m, const std::string& p) { return m.GetColor(p); },
        [](Material& m, const std::string& p, Color v) { m.SetColor(p, v); });
}

}  // namespace engine::tween
