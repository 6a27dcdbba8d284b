#include "game/dirt/rope.h"

#include <cstddef>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/routine/scheduler.h"

void Rope::Describe(engine::TypeInfo<Rope>& t) {
    t.Field("points", &Rope::points);
    t.Field("NumIteraion", &Rope::NumIteraion);
    t.Field("FixedLenght", &Rope::FixedLenght);
    t.Field("RopeLenght", &Rope::RopeLenght);
    t.Field("LenghtRatio", &Rope::LenghtRatio);
    t.Field("Smooth", &Rope::Smooth);
    t.Field("UseUniyGravity", &Rope::UseUniyGravity);
    t.Field("GravityScale", &Rope::GravityScale);
}

Point* Rope::First() const {
    return points.empty() ? nullptr : points.front().Get();
}

Point* Rope::Last() const {
    return points.empty() ? nullptr : points.back().Get();
}

engine::Vector3 Rope::Gravity() const {
    return UseUniyGravity ? engine::Physics::Gravity() : GravityScale;
}

float Rope::Lenght() const {
    if (points.empty()) return 0.0f;
    const float count = static_cast<float>(points.size());
    if (FixedLenght) return RopeLenght / count;
    const Point* first = First();
    const Point* last = Last();
    if (!first || !last) return 0.0f;
    return LenghtRatio * (engine::math::Distance(first->position(), last->position()) / count);
}

void Rope::Start() {
    if (points.size() < 2)
        engine::Log::Info(gameObject().Name() + ": the rope has fewer than two points; nothing holds it together");
    engine::StartRoutine(*this, DelaySimulation());
    Init();
}

engine::Routine Rope::DelaySimulation() {
    // Relaxes the authored chain before anything moves; it never waits, so it ends inside Start.
    for (int i = 0; i < kRelaxPasses; ++i) ConstraintPass();
    CanSimulate_ = true;
    co_return;
}

void Rope::Init() {
    UseUniyGravity = false;
    for (const engine::Ref<Point>& ref : points)
        if (Point* p = ref.Get()) p->prevPosition = p->position();
    Simulate();
}

void Rope::Update() {
    Simulate();
}

void Rope::ConstraintPass() {
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        Point* a = points[i].Get();
        Point* b = points[i + 1].Get();
        if (!a || !b) continue;
        const engine::Vector3 pa = a->position();
        const engine::Vector3 pb = b->position();
        const engine::Vector3 mid = (pa + pb) * 0.5f;
        const float distance = engine::math::Distance(pa, pb);
        const engine::Vector3 u = distance > kMinDistance ? (pa - pb) / distance : engine::Vector3(0.0f);
        if (!a->locked) a->SetPosition(mid + u * Lenght() * 0.5f);
        if (!b->locked) {
            b->SetPosition(mid - u * Lenght() * 0.5f);
            b->SetDirection(-u);
        }
    }
}

void Rope::Simulate() {
    if (!CanSimulate_) return;
    const float dt = engine::Time::DeltaTime();
    const float smooth = engine::math::Clamp01(Smooth);
    const engine::Vector3 fall = Gravity() * dt * dt;
    for (const engine::Ref<Point>& ref : points) {
        Point* p = ref.Get();
        if (!p || p->locked) continue;
        const engine::Vector3 p0 = p->position();
        engine::Vector3 next = p0 + (p0 - p->prevPosition);
        next += (p0 - next) * smooth;
        next += fall;
        p->SetPosition(next);
        p->prevPosition = p0;
    }
    for (int i = 0; i < NumIteraion; ++i) ConstraintPass();
    Point* first = First();
    Point* last = Last();
    if (first && last) {
        const engine::Vector3 along = last->position() - first->position();
        const float distance = engine::math::Magnitude(along);
        last->SetDirection(distance > kMinDistance ? along / distance : engine::Vector3(0.0f));
    }
}
