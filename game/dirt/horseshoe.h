// game/dirt/horseshoe.h — the horseshoe of the shoeing stage: dragged onto the hoof, then nailed.
//
// A dragged object (game/tools/dragged_object.h) that keeps its nails and the count of hammer
// blows. The hoof model (hoof.h) fits it onto its outline (setting Fixed), shows the nails and
// adds one to HammeringCount after each blow; every third blow moves CurrentNailIndex on to the
// next nail, and the index is held on the last nail once every nail has had its three.
//
// Creation: not draggable (the creation hook is empty). Before its first frame, that is when the
// stage first shows it: the follow rate becomes 50 and every nail is hidden. It stays undraggable:
// the stage makes it draggable once its rise into view has ended (a shoe grabbed while the rise
// still moves it could be fitted while rising, and the rise's end would then free it for a second
// fit). FitStarted is set by the hoof model when the fit begins; a shoe is fitted only once.
//
// The drag plane: fitting needs the shoe within 0.25 of its outline in space, but a drag keeps
// the shoe at a depth in front of the view, and a view that moves during a drag (the blend into
// the play view, which may still run when the shoe can first be grabbed) would carry it off the
// outline's depth, where no drag on the screen could bring it close again. So once the hoof model
// has handed the shoe its outline, every grab first slides the shoe along its line of sight onto
// the plane through the outline facing the view (it keeps its place on the screen), and every
// drag step takes that plane again before it moves: the shoe is always dragged where it can fit.
// The grab offset, the glide and the view clamp are the base's. Without an outline (or once it
// is gone) the drag is the base's alone.
//
// Writing HammeringCount moves the index on whenever the value written is a multiple of 3, zero
// included, so writing 0 moves it on too: the count and the index are not kept in step by
// anything else. A shoe without nails has no CurrentNail (nullptr); its index stays 0.
#pragma once

#include <vector>

#include "engine/assets/fields.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "game/tools/dragged_object.h"

class Horseshoe : public DraggedObject {
public:
    /// Follow rate of the drag (1/s), set before the first frame.
    static constexpr float kFollowRate = 50.0f;
    /// Blows each nail takes.
    static constexpr int kBlowsPerNail = 3;

    /// The nails in hammering order (destroyed ones read empty).
    const std::vector<engine::Ref<engine::Transform>>& Nails() const { return _nails; }
    /// Authoring in code (content sets "_nails").
    void SetNails(std::vector<engine::Ref<engine::Transform>> nails) { _nails = std::move(nails); }
    /// The nail at CurrentNailIndex; nullptr for a shoe without nails (or a destroyed nail).
    engine::Transform* CurrentNail() const;

    int CurrentNailIndex() const { return _currentNailIndex; }
    /// Stores `index` clamped to 0 .. number of nails - 1 (0 without nails).
    void SetCurrentNailIndex(int index);
    /// Blows so far, over all nails.
    int HammeringCount() const { return _hammeringCount; }
    /// Stores `count`; a multiple of 3 (0 too) also moves CurrentNailIndex on by one.
    void SetHammeringCount(int count);

    /// Grab (as the base), then onto the outline's plane when there is an outline.
    void OnDragStart() override;
    /// One drag step (as the base) in the outline's plane of this moment.
    void OnDrag() override;

    /// The outline the shoe is fitted onto, whose plane facing the view it is dragged in
    /// (handed over by the hoof model; nullptr before that or once destroyed).
    engine::Transform* Outline() const { return _outline.Get(); }
    void SetOutline(engine::Transform* outline) { _outline.Reset(outline); }

    /// True from the moment the hoof model begins to fit the shoe (never cleared).
    bool FitStarted() const { return fitStarted_; }
    void SetFitStarted() { fitStarted_ = true; }

    /// True once the shoe sits on its outline (set by the hoof model; never cleared).
    bool Fixed() const { return fixed_; }
    void SetFixed(bool fixed) { fixed_ = fixed; }

    /// Content fields: those of DraggedObject ("_speed"), then "_nails" (transforms in the
    /// template, in hammering order).
    static void Describe(engine::TypeInfo<Horseshoe>& t);

protected:
    /// Empty: the shoe cannot be dragged until it is first shown.
    void OnAwake() override {}
    void Start() override;

private:
    std::vector<engine::Ref<engine::Transform>> _nails;
    int _hammeringCount = 0;
    int _currentNailIndex = 0;
    bool fixed_ = false;
    bool fitStarted_ = false;
    engine::Ref<engine::Transform> _outline;
};
