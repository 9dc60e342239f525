// The edit history of the diagrams: one ring of 32 states per diagram number. A state is the diagram's whole
// record after an edit; the turnout locations are not kept, they are derived again from the diagrams after a
// state is put back, so an undo moves only the turnouts of its own diagram.
#pragma once

#include "mimic/clsMimic.h"

#include <optional>
#include <vector>

class MimicUndo
{
public:
    static constexpr int Slots = 32;
    static constexpr int Diagrams = 32;

    // The diagram's history starts again with `loaded` as its only state.
    void reset(int n, const clsMimic &loaded);
    // A new state after an edit: the states that Redo could have put back are forgotten; beyond 32 the oldest goes.
    void store(int n, const clsMimic &edited);
    bool canUndo(int n) const;
    bool canRedo(int n) const;
    // The state to put back; none when there is none (the history is left as it was).
    std::optional<clsMimic> undo(int n);
    std::optional<clsMimic> redo(int n);
    void clearAll();

private:
    struct Ring {
        // A state is about 15 KB: the slots are made as the history first reaches them, so a diagram that is
        // never edited keeps one state and the program does not carry 32 x 32 empty ones.
        std::vector<clsMimic> states;
        int index = 0; // slot the next state goes to
        int held = 0;  // states from the oldest up to the current one
        int redo = 0;  // states Redo can put back
    };
    Ring *ring(int n);
    const Ring *ring(int n) const;
    static void put(Ring &r, const clsMimic &state);
    std::vector<Ring> m_rings = std::vector<Ring>(Diagrams);
};
