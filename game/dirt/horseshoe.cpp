/*
 * Keeps a dragged shoe on the plane through its outline and steps through its nails as blows are
 * counted. The drag overrides set that plane around the base's own handling, and the blow count
 * moves the index that CurrentNail reads.
 */
#include "game/dirt/horseshoe.h"

#include <algorithm>

#include "engine/core/game_object.h"

void Horseshoe::Describe(engine::TypeInfo<Horseshoe>& t) {
    t.Base<DraggedObject>();
    t.Field("_nails", &Horseshoe::_nails);
}

void Horseshoe::Start() {
    _speed = kFollowRate;
    for (const engine::Ref<engine::Transform>& nail : _nails)
        if (engine::Transform* n = nail.Get()) n->gameObject().SetActive(false);
}

void Horseshoe::OnDragStart() {
    DraggedObject::OnDragStart();
    if (!CanDragged() || !Dragged() || !_dragMovement) return;
    if (const engine::Transform* outline = _outline.Get()) _dragMovement->SetOnPlane(outline->Position());
}

void Horseshoe::OnDrag() {
    // Taken before the base's step, so that the step's target lies in the plane of this moment.
    if (CanDragged() && Dragged() && _dragMovement)
        if (const engine::Transform* outline = _outline.Get()) _dragMovement->Set(outline->Position());
    DraggedObject::OnDrag();
}

engine::Transform* Horseshoe::CurrentNail() const {
    if (_nails.empty()) return nullptr;
    return _nails[static_cast<std::size_t>(_currentNailIndex)].Get();
}

void Horseshoe::SetCurrentNailIndex(int index) {
    const int last = static_cast<int>(_nails.size()) - 1;
    // The outer max has to be applied last: without nails `last` is -1, and it brings the result
    // back to 0. With 4 nails, index 4 is held at 3.
    _currentNailIndex = std::max(0, std::min(index, last));
}

void Horseshoe::SetHammeringCount(int count) {
    _hammeringCount = count;
    if (count % kBlowsPerNail == 0) SetCurrentNailIndex(_currentNailIndex + 1);
}
