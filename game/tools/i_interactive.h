// game/tools/i_interactive.h — the interface of dirt pieces that a tool's ray touches.
//
// The piece-count cleaner calls OnHighlighted when one of its rays hits a piece, and when it clears
// all its pieces at once. OnPressed is part of the interface for pieces that react to a tap; no
// caller in the game uses it yet.
#pragma once

class IInteractive {
public:
    virtual ~IInteractive() = default;

    /// A tool touched this piece.
    virtual void OnHighlighted() = 0;
    /// The piece was pressed.
    virtual void OnPressed() = 0;
};
