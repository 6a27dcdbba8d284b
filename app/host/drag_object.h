// app/host/drag_object.h — the script command `drag-object A B [S]`: carry A onto B.
//
// A drag presses on A's screen point, then steers the pointer so that A's own screen point runs
// along the straight line from where it was to B's screen point over S seconds (1 s when S is
// not given), keeps aiming at B for a further 0.25 s with the pointer held, and releases.
//
// The steering is a closed loop on where A actually is (host/sweep.h's SweepSteering): a dragged
// object keeps its grab offset, glides after the finger at its follow rate, is kept in view and
// runs ahead of the finger by the slide, so the pointer is moved each physics step by A's distance
// from where it should be, divided by the gain (A's pixels per pointer pixel) seen lately. B's
// screen point is read every frame, so a camera that moves meanwhile is followed.
//
// When A is a draggable (a component implementing IDraggable) that is not being dragged — still
// making its entrance, or taken over by something else, as a shoe that snaps onto its outline —
// the pointer stays on A, so that a drag that begins grabs it where it is, and the line to B starts
// from where A is when its drag begins. If A's drag never begins within S seconds the pointer is
// released all the same. A that is destroyed or hidden meanwhile ends the drag early (released).
#pragma once

#include <functional>
#include <string>

#include "engine/core/math.h"

namespace app {

class PointerDriver;

/// Seconds of the drag when the script gives none, and of the hold on B before the release.
inline constexpr double kDragObjectDefaultSeconds = 1.0;
inline constexpr double kDragObjectHoldSeconds = 0.25;

enum class DragObjectOutcome {
    Done,     // the drag ran and released
    Failed,   // it could not begin: `why` says what was missing
    Stopped,  // the step function refused a frame
};

/// Runs `drag-object a b seconds` through `driver` (its pointer is left where the drag released).
/// On Failed, `why` is set and no event was fed.
DragObjectOutcome RunDragObject(PointerDriver& driver, const std::string& a, const std::string& b,
                                double seconds, std::string& why);

}  // namespace app
