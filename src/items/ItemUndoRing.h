// The 32-step undo ring of the item list. A state is one letter per entry (shown/deleted x checked);
// undoing replays an earlier string onto the entries' deleted flags and check marks.
#pragma once

#include "core/clsItem.h"

#include <QString>

#include <array>
#include <vector>

class ItemUndoRing
{
public:
    static constexpr int iUndoMax = 31;

    // Empty slots and no snapshot; the next save stores slot 0 as the current and oldest state.
    void ResetUndoRing();
    // Snapshot of the list as it now is; ends what Redo could reapply.
    void SaveUndoState(const std::vector<clsItem> &items);

    bool canUndo() const;
    bool canRedo() const { return iRedoCount > 0; }
    // Steps back (or forward) and applies that state to the entries; false when refused.
    bool undo(std::vector<clsItem> &items);
    bool redo(std::vector<clsItem> &items);

    bool bUndoAvail = false;
    bool bRedoAvail = false;
    int iUndoIndex = 0;
    int iUndoOldest = 0;
    int iRedoCount = 0;
    const QString &slot(int i) const { return m_slots[size_t(i)]; }

    static QChar letterOf(const clsItem &item);
    static void applyLetters(const QString &letters, std::vector<clsItem> &items);

private:
    std::array<QString, iUndoMax + 1> m_slots;
};
