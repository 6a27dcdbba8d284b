/*
 * Simulates a hanging chain of points. Start relaxes the chain and takes a first step, and Update
 * then steps it once per call. A step copies the points into chain_, moves the free ones by their
 * carried-over motion and gravity, pulls neighbours towards the segment length and writes the
 * result back. Between steps the motion lives only in each point's prevPosition, while chain_ is
 * refilled by Gather.
 */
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
    // The divisor counts points, not segments: 5 points with a RopeLenght of 10 give 2 per
    // segment, so the four segments span 8.
    if (FixedLenght) return RopeLenght / count;
    const Point* first = First();
    const Point* last = Last();
    if (!first || !last) return 0.0f;
    return LenghtRatio * (engine::math::Distance(first->position(), last->position()) / count);
}

void Rope::Start() {
    if (points.size() < 2)
        engine::Log::Info(gameObject().Name() +
                          ": the rope has fewer than two points; nothing holds it together");
    // Has to run before Init: it sets canSimulate_, without which Init's step would return at
    // once, and Init must record the relaxed positions.
    engine::StartRoutine(*this, DelaySimulation());
    Init();
}

engine::Routine Rope::DelaySimulation() {
    // Relaxes the authored chain before anything moves; it never waits, so it ends inside Start.
    Gather();
    for (int i = 0; i < kRelaxPasses; ++i) ConstraintPass();
    WriteBack();
    canSimulate_ = true;
    co_return;
}

void Rope::Init() {
    UseUniyGravity = false;
    // Equal positions mean no carried-over motion; otherwise the first step would take the shift
    // made by the relaxation for speed.
    for (const engine::Ref<Point>& ref : points)
        if (Point* p = ref.Get()) p->prevPosition = p->position();
    Simulate();
}

void Rope::Update() {
    Simulate();
}

void Rope::Gather() {
    chain_.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        Link& link = chain_[i];
        link.point = points[i].Get();
        link.position = link.point ? link.point->position() : engine::Vector3(0.0f);
        // A missing point counts as locked, which keeps the integration loop in Simulate from
        // dereferencing its null pointer.
        link.locked = !link.point || link.point->locked;
        link.turned = false;
    }
}

void Rope::WriteBack() {
    for (const Link& link : chain_) {
        if (!link.point) continue;
        if (!link.locked) link.point->SetPosition(link.position);
        // Not tied to `locked`: Simulate also turns a locked last point, whose position stays
        // untouched.
        if (link.turned) link.point->SetDirection(link.direction);
    }
}

// Measures the working positions, because the transforms that Lenght reads do not change until
// WriteBack.
float Rope::ChainLenght() const {
    if (chain_.empty()) return 0.0f;
    const float count = static_cast<float>(chain_.size());
    if (FixedLenght) return RopeLenght / count;
    const Link& first = chain_.front();
    const Link& last = chain_.back();
    if (!first.point || !last.point) return 0.0f;
    return LenghtRatio * (engine::math::Distance(first.position, last.position) / count);
}

void Rope::ConstraintPass() {
    for (std::size_t i = 0; i + 1 < chain_.size(); ++i) {
        Link& a = chain_[i];
        Link& b = chain_[i + 1];
        if (!a.point || !b.point) continue;
        // With ends at 0 and 4 and a target of 2, the midpoint is 2 and the ends go to 1 and 3. If
        // the first is locked, only the second moves, leaving a distance of 3.
        const engine::Vector3 mid = (a.position + b.position) * 0.5f;
        const float distance = engine::math::Distance(a.position, b.position);
        const engine::Vector3 u =
            distance > kMinDistance ? (a.position - b.position) / distance : engine::Vector3(0.0f);
        // The length is worked out anew at each use: without FixedLenght it follows the ends,
        // which the first segment may just have moved.
        if (!a.locked) a.position = mid + u * ChainLenght() * 0.5f;
        if (!b.locked) {
            b.position = mid - u * ChainLenght() * 0.5f;
            // Ends at one place have no direction: the point keeps the way it faces.
            if (distance > kMinDistance) {
                b.direction = -u;
                b.turned = true;
            }
        }
    }
}

void Rope::Simulate() {
    if (!canSimulate_) return;
    Gather();
    const float dt = engine::Time::DeltaTime();
    const float smooth = engine::math::Clamp01(Smooth);
    const engine::Vector3 fall = Gravity() * dt * dt;
    for (Link& link : chain_) {
        if (link.locked) continue;
        const engine::Vector3 p0 = link.position;
        // From 1.0 to 1.2 the carried-over motion gives 1.4, and a Smooth of 0.25 pulls that back
        // to 1.35. The fall is added after the damping, so even a Smooth of 1 lets the point sink.
        engine::Vector3 next = p0 + (p0 - link.point->prevPosition);
        next += (p0 - next) * smooth;
        next += fall;
        link.position = next;
        // Stores the place before the constraint passes, so their corrections become part of the
        // next step's motion.
        link.point->prevPosition = p0;
    }
    for (int i = 0; i < NumIteraion; ++i) ConstraintPass();
    // Replaces the last segment's direction with the line from the first point to the last. A
    // single point has distance 0 and is not turned.
    if (chain_.size() > 0 && chain_.front().point && chain_.back().point) {
        Link& last = chain_.back();
        const engine::Vector3 along = last.position - chain_.front().position;
        const float distance = engine::math::Magnitude(along);
        if (distance > kMinDistance) {
            last.direction = along / distance;
            last.turned = true;
        }
    }
    WriteBack();
}
