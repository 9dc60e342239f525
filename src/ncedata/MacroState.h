// The route macro table and what goes with it: 256 macros of ten two-byte entries plus the first-link cache,
// a description and a colour code per macro, the per-set marks (retrieved, edited, written to the station) and
// the selection of the route macro window. The program creates one and passes it by reference; each test
// builds a fresh one.
#pragma once

#include "ncedata/MacroEntry.h"

#include <QString>

#include <array>
#include <bitset>
#include <cstdint>

class MacroState
{
public:
    static constexpr int Macros = 256;
    static constexpr int Entries = 10;
    static constexpr int RecordBytes = 22; // 20 entry bytes, then the first-link cache
    using Record = std::array<std::uint8_t, RecordBytes>;

    std::array<Record, Macros> MacroTable{};
    std::array<QString, Macros> MacroDescription, MacroColour;
    // Bit k: set k (macros 64k..64k+63).
    std::uint8_t MacroSetRead = 0, MacroSetEdited = 0, MacroSetUpdated = 0;
    int SelectedMacroSet = -1, SelectedMacro = 0, SelectedEntry = 1;
    // First and last macro of the last file loaded.
    int iStartMacro = 0, iEndMacro = 255;
    // Kind of the last save: 0 route list, 1 PowerPro macro backup, 2 small-system macro backup.
    int iRouteSaveType = 0;
    bool bFromBackupFile = false;
    // Sets that hold demonstration macros (the tutorial's route list): they are never sent to a station.
    std::uint8_t demoSets = 0;

    // Start values: an empty table, nothing selected.
    void reset();
    // The Route menu's new sets: every macro, description and colour emptied; the set marks stay.
    void clearTable();

    MacroEntryBytes entry(int macro, int entryNo) const; // entryNo 1..10
    void setEntry(int macro, int entryNo, MacroEntryBytes bytes);
    bool hasLink(int macro) const { return MacroTable[size_t(macro)][20] == 0xFF; }
    int firstLink(int macro) const { return MacroTable[size_t(macro)][21]; }
    // Bytes 20 and 21 of every macro from its entries.
    void rebuildLinkCache();

    // Each macro carries its own changed mark; a set counts as edited while one of its macros does.
    // An edit also ends the station's claim to hold the macro: its set no longer counts as written.
    void markEdited(int macro);
    bool edited(int macro) const { return m_changed.test(size_t(macro)); }
    // The macros first..last were saved (to a file or, for the marks, a load replaced them): their marks go,
    // and a set stops counting as edited only when none of its macros is still changed.
    void clearEdited(int first, int last);
    // A set retrieved or loaded whole.
    void clearSetEdited(int set) { clearEdited(set * 64, set * 64 + 63); }

    // The 16-macro stations hold table macros first..first+15 as their macros 0..15 after a retrieve (first 0)
    // or an upload; -1 when unknown. Edits and loads in that range make it unknown again.
    void setStationFirst(int first) { m_stationFirst = first; }
    int stationFirst() const { return m_stationFirst; }
    // The station's number of table macro m when the station holds it exactly as the table does (entries 9
    // and 10 empty, links inside the uploaded range), else -1.
    int stationMacro(int macro) const;
    // Macros first..last were replaced from a file.
    void loaded(int first, int last);

    // The connection to the station was lost (or renewed): what it was found again on may be another station.
    // No station is known to hold a set any more, so a run sends each macro's own entries; the sets retrieved
    // from it are noted until they are retrieved again or replaced from a file.
    void connectionLost();
    // Bit k: set k holds macros retrieved from a station on a connection since lost.
    std::uint8_t readOnLostConnection() const { return m_readOnLost; }
    // Set k was retrieved from the station connected now.
    void retrieved(int set);

private:
    void stationTouched(int first, int last);

    std::bitset<Macros> m_changed;
    int m_stationFirst = -1;
    std::uint8_t m_readOnLost = 0;
};
