// game/dirt/rope.h — the water tube's hose: a chain of points that hangs and swings.
//
// Position-based (Verlet) integration of the Point objects in `points`, then `NumIteraion` passes
// of length constraints per frame. The rope draws nothing: it writes each point's world position
// and turns its up axis along the rope (towards the next point), and the hose's look hangs on the
// point objects (see rope_segment.h for segments stretched between two points).
//
// Segment length (Lenght): RopeLenght / N with FixedLenght, else LenghtRatio × |Last − First| / N,
// N being the number of points (not of segments), worked out anew on every use. One constraint
// pass walks the segments in order; each free end of a segment goes to half a length from the
// segment's midpoint and a locked end stays where it is, without taking over the other end's
// share (so one pass halves the length error of a segment with one locked end). Ends closer than 0.00001 have
// no direction: both free ends go to the midpoint.
//
// Life: waiting until the first frame in which the rope's object is active; then, before that
// frame's Update, 100 constraint passes relax the authored chain, UseUniyGravity is cleared (so
// GravityScale applies from then on), every prevPosition is set to where its point is, and one
// step runs. Each later Update steps once with that frame's delta time. Hiding the object pauses
// the steps; showing it again goes on from the stored previous positions.
//
// A step reads the points' transforms once into a working copy and writes them back once (a
// transform write re-derives the point's world pose, which the passes would otherwise do
// NumIteraion times per segment); what it computes is the same.
//
// Missing pieces do not crash: an empty entry of `points` (a destroyed point) is skipped and its
// segments with it; a rope of fewer than two points has no segments and says so once.
#pragma once

#include <vector>

#include "engine/assets/fields.h"
#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/routine/routine.h"
#include "game/dirt/rope_point.h"

class Rope : public engine::Behaviour {
public:
    /// Constraint passes of the start-up relaxation.
    static constexpr int kRelaxPasses = 100;
    /// Distance (world units) at or below which two points have no direction.
    static constexpr float kMinDistance = 0.00001f;

    // --- authored (content fields by these names) ---
    /// The chain, first to last.
    std::vector<engine::Ref<Point>> points;
    /// Constraint passes per frame; none when 0 or less.
    int NumIteraion = 0;
    /// Take the segment length from RopeLenght instead of the distance between the ends.
    bool FixedLenght = false;
    /// Total length (world units) used with FixedLenght.
    float RopeLenght = 0.0f;
    /// Factor on the end-to-end distance used without FixedLenght.
    float LenghtRatio = 1.0f;
    /// Damping, used clamped to 0..1: 0 keeps the carried-over motion, 1 cancels it.
    float Smooth = 0.0f;
    /// Use the physics world's gravity instead of GravityScale (cleared at start-up).
    bool UseUniyGravity = false;
    /// Gravity used otherwise, world units per second squared.
    engine::Vector3 GravityScale{0.0f, -9.81f, 0.0f};

    /// The first and last points; nullptr for an empty chain (or a destroyed end).
    Point* First() const;
    Point* Last() const;
    /// The physics world's gravity with UseUniyGravity, otherwise GravityScale.
    engine::Vector3 Gravity() const;
    /// Target length of one segment (see the file comment); 0 for an empty chain.
    float Lenght() const;
    /// True once the start-up relaxation has run.
    bool CanSimulate() const { return canSimulate_; }

    /// One step: integration, NumIteraion constraint passes, the last point's direction. Nothing
    /// before the start-up relaxation.
    void Simulate();

    /// Content fields "points", "NumIteraion", "FixedLenght", "RopeLenght", "LenghtRatio",
    /// "Smooth", "UseUniyGravity", "GravityScale".
    static void Describe(engine::TypeInfo<Rope>& t);

protected:
    void Start() override;
    void Update() override;

private:
    /// One point of the working copy of the chain.
    struct Link {
        Point* point = nullptr;  // nullptr: a destroyed point, skipped with its segments
        engine::Vector3 position{0.0f};
        engine::Vector3 direction{0.0f};
        bool locked = true;
        bool turned = false;  // `direction` holds a new up axis for the point
    };

    engine::Routine DelaySimulation();
    void Init();
    /// Reads the points into chain_; WriteBack hands the free points' positions and every new
    /// up axis back to them.
    void Gather();
    void WriteBack();
    /// One length constraint pass over chain_.
    void ConstraintPass();
    /// Lenght() worked out from chain_.
    float ChainLenght() const;

    bool canSimulate_ = false;
    // The working copy of the chain, kept from step to step to reuse its storage.
    std::vector<Link> chain_;
};
