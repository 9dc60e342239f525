/*
 * Keeps the macro table's bytes and the marks that decide how a run treats each macro. Edits,
 * loads, saves and connection changes update the per-macro changed bits and the per-set read,
 * edited and updated bits. They also update the range a 16-macro station is known to hold and the
 * sets retrieved on a lost connection.
 */
#include "ncedata/MacroState.h"

#include <algorithm>

void MacroState::reset()
{
    for (Record &r : MacroTable)
        r.fill(0);
    MacroDescription.fill(QString());
    MacroColour.fill(QString());
    MacroSetRead = MacroSetEdited = MacroSetUpdated = 0;
    SelectedMacroSet = -1;
    SelectedMacro = 0;
    SelectedEntry = 1;
    iStartMacro = 0;
    iEndMacro = 255;
    iRouteSaveType = 0;
    bFromBackupFile = false;
    demoSets = 0;
    m_changed.reset();
    m_stationFirst = -1;
    m_readOnLost = 0;
}

// Unlike reset, this keeps the set marks, changed bits and selection; the table counts as from a
// backup file and no station range is known.
void MacroState::clearTable()
{
    for (Record &r : MacroTable)
        r.fill(0);
    MacroDescription.fill(QString());
    MacroColour.fill(QString());
    iStartMacro = 0;
    iEndMacro = 255;
    SelectedMacroSet = -1;
    bFromBackupFile = true;
    demoSets = 0;
    m_stationFirst = -1;
    m_readOnLost = 0;
}

MacroEntryBytes MacroState::entry(int macro, int entryNo) const
{
    const Record &r = MacroTable[size_t(macro)];
    // Entry 1 is bytes 0 and 1, and entry 10 is bytes 18 and 19.
    const size_t i = size_t(2 * (entryNo - 1));
    return {r[i], r[i + 1]};
}

void MacroState::setEntry(int macro, int entryNo, MacroEntryBytes bytes)
{
    Record &r = MacroTable[size_t(macro)];
    const size_t i = size_t(2 * (entryNo - 1));
    r[i] = bytes.t;
    r[i + 1] = bytes.u;
}

void MacroState::rebuildLinkCache()
{
    for (Record &r : MacroTable) {
        r[20] = r[21] = 0;
        for (size_t k = 0; k < Entries; ++k) {
            // Every entry is scanned, empty or not, and r[20] == 0 keeps only the first link; a
            // link to macro 0 still reads 0xFF, 0.
            if (r[2 * k] == macro::kLinkByte && r[20] == 0) {
                r[20] = 0xFF;
                r[21] = r[2 * k + 1];
            }
        }
    }
}

void MacroState::markEdited(int macro)
{
    m_changed.set(size_t(macro));
    MacroSetEdited |= std::uint8_t(macro::setBit(macro::setOf(macro)));
    MacroSetUpdated &= std::uint8_t(~macro::setBit(macro::setOf(macro)));
    stationTouched(macro, macro);
}

void MacroState::stationTouched(int first, int last)
{
    // Any overlap with the station's 16 macros makes the range unknown: with first 0, an edit to
    // macro 15 does this but one to 16 does not.
    if (m_stationFirst >= 0 && first <= m_stationFirst + 15 && last >= m_stationFirst)
        m_stationFirst = -1;
}

int MacroState::stationMacro(int macro) const
{
    if (m_stationFirst < 0 || macro < m_stationFirst || macro > m_stationFirst + 15)
        return -1;
    const Record &r = MacroTable[size_t(macro)];
    // Bytes 16 to 19 (entries 9 and 10) must be empty, and links in entries 1 to 8 must stay in
    // the range. Example: first 32 and macro 40 give station macro 8.
    for (size_t i = 16; i < 20; ++i)
        if (r[i] != 0)
            return -1;
    for (size_t k = 0; k < 8; ++k)
        if (r[2 * k] == macro::kLinkByte && (r[2 * k + 1] < m_stationFirst || r[2 * k + 1] > m_stationFirst + 15))
            return -1;
    return macro - m_stationFirst;
}

void MacroState::clearEdited(int first, int last)
{
    for (int m = std::max(first, 0); m <= std::min(last, Macros - 1); ++m)
        m_changed.reset(size_t(m));
    // Only sets that the range touches can lose their edited mark, and only when none of their 64
    // macros keeps a changed bit.
    for (int set = 0; set < 4; ++set) {
        bool any = false;
        for (int m = set * 64; m < set * 64 + 64 && !any; ++m)
            any = m_changed.test(size_t(m));
        // A set marked edited without a macro mark (a whole-set change) keeps its mark until its range is saved.
        if (!any && (macro::setsTouched(first, last) & macro::setBit(set)))
            MacroSetEdited &= std::uint8_t(~macro::setBit(set));
    }
}

void MacroState::loaded(int first, int last)
{
    stationTouched(first, last);
    m_readOnLost &= std::uint8_t(~macro::setsTouched(first, last));
}

void MacroState::connectionLost()
{
    // The read bits move to the lost-connection mask; edited marks stay.
    m_readOnLost |= MacroSetRead;
    MacroSetRead = MacroSetUpdated = 0;
    m_stationFirst = -1;
}

void MacroState::retrieved(int set)
{
    MacroSetRead |= std::uint8_t(macro::setBit(set));
    m_readOnLost &= std::uint8_t(~macro::setBit(set));
}
