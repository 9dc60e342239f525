#include "mimic/MimicUndo.h"

MimicUndo::Ring *MimicUndo::ring(int n) { return n >= 1 && n <= Diagrams ? &m_rings[size_t(n - 1)] : nullptr; }

const MimicUndo::Ring *MimicUndo::ring(int n) const
{
    return n >= 1 && n <= Diagrams ? &m_rings[size_t(n - 1)] : nullptr;
}

// Writes the slot at the ring's index; the slots before it have all been written, so a slot not made yet is the
// next one.
void MimicUndo::put(Ring &r, const clsMimic &state)
{
    if (size_t(r.index) < r.states.size())
        r.states[size_t(r.index)] = state;
    else
        r.states.push_back(state);
}

void MimicUndo::reset(int n, const clsMimic &loaded)
{
    if (Ring *r = ring(n)) {
        r->states.clear();
        r->states.push_back(loaded);
        r->index = 1;
        r->held = 1;
        r->redo = 0;
    }
}

void MimicUndo::store(int n, const clsMimic &edited)
{
    Ring *r = ring(n);
    if (!r)
        return;
    put(*r, edited);
    r->index = (r->index + 1) % Slots;
    r->held = r->held < Slots ? r->held + 1 : Slots;
    r->redo = 0;
}

bool MimicUndo::canUndo(int n) const
{
    const Ring *r = ring(n);
    return r && r->held > 1;
}

bool MimicUndo::canRedo(int n) const
{
    const Ring *r = ring(n);
    return r && r->redo > 0;
}

std::optional<clsMimic> MimicUndo::undo(int n)
{
    if (!canUndo(n))
        return std::nullopt;
    Ring *r = ring(n);
    r->index = (r->index + Slots - 1) % Slots;
    --r->held;
    ++r->redo;
    return r->states[size_t((r->index + Slots - 1) % Slots)];
}

std::optional<clsMimic> MimicUndo::redo(int n)
{
    if (!canRedo(n))
        return std::nullopt;
    Ring *r = ring(n);
    const clsMimic &state = r->states[size_t(r->index)];
    r->index = (r->index + 1) % Slots;
    ++r->held;
    --r->redo;
    return state;
}

void MimicUndo::clearAll()
{
    for (Ring &r : m_rings) {
        std::vector<clsMimic>().swap(r.states);
        r.index = r.held = r.redo = 0;
    }
}
