// The one state object of the operator's program. The main window owns it and passes it by reference; each test
// builds a fresh one. It holds the program-wide services (logs, command queue, operate buffer, window registry,
// the poll gate), the folders, and one sub-state per module that owns shared tables and flags. Every module
// reads a sub-state through its const accessor (`link()`, `items()`, ...); only the owning module writes it,
// through the matching `...Owned()` accessor, so a write to another module's state shows up in a grep. Names
// follow the program's own vocabulary (b = flag, i = integer, s = text, by = byte) so that every subsystem finds
// the same value under the same name. Start values are those of a program just started; `reset()` gives them
// again.
#pragma once

#include "core/state/AiuTables.h"
#include "core/CommandLog.h"
#include "core/CommandQueue.h"
#include "core/OperateBuffer.h"
#include "core/StatusLog.h"
#include "core/WindowRegistry.h"
#include "core/clsItem.h"
#include "core/clsNCECab.h"
#include "core/state/CvEditorFlags.h"
#include "core/state/ItemListFlags.h"
#include "core/state/TurnoutTables.h"
#include "core/state/CabTables.h"
#include "core/state/ConnectionState.h"
#include "core/PollGate.h"
#include "core/state/StartupFlags.h"
#include "core/state/BlockTables.h"
#include "core/state/MimicSetFlags.h"
#include "nce/MemoryMap.h"
#include "core/state/TrackingTables.h"
#include "platform/DayClock.h"
#include "core/state/ConsistTables.h"
#include "core/state/TransferFlags.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

class MorvaneState
{
public:
    explicit MorvaneState(DayClock clock = secondsSinceMidnight);
    MorvaneState(const MorvaneState &) = delete;
    MorvaneState &operator=(const MorvaneState &) = delete;

    // Gives every table and flag its start value (the queue and operate buffer emptied, the logs untouched).
    void reset();

    // ---- Status log, command log, command queue, operate buffer --------------------------------------------
    StatusLog log;
    CommandLog cmdLog;
    CommandQueue queue;
    OperateBuffer opBuff;
    // The open windows by tag.
    WindowRegistry windows;
    // "Polls may run": owned by the link, which grants holds on its tick; every other module holds and lets go.
    PollGate pollGate;

    // ---- Folders and platform values ------------------------------------------------------------------------
    QString sMyDocsDir, sAppDataDir, sItemListDir, sInitDir;
    int iInstanceNo = 0;

    // The main window's hidden default lists: function names and codes, output names and codes.
    static const std::array<QStringList, 4> lstFncOptn;
    static constexpr int Turnouts = TurnoutTables::Turnouts;

    // ---- Route macros (the table itself is the macro window's own state) ------------------------------------
    bool bMacroFormOpen = false; // no new connection starts while the route macro window is open

    // ---- Operate panels, editors and locks ------------------------------------------------------------------
    int iOperateCount = 0, iOpenEditors = 0, iCfgVarsLoaded = 0;
    bool bAlertShown = false, bMenusEnabled = true;
    bool bDiagnostics = false; // the main window shows the Diagnostics menu
    std::array<int16_t, 16> OperAcsySensed{};

    // ---- Sub-states: every module reads them; only the owner writes, through its `...Owned()` accessor -----
    // The link: the connection, the link's tick and the start-up loads it drives.
    const ConnectionState &link() const { return m_link; }
    ConnectionState &linkOwned() { return m_link; }
    // The link's scans: the 64 cab records.
    const CabTables &cabs() const { return m_cabs; }
    CabTables &cabsOwned() { return m_cabs; }
    // The item list: counts, current row, list flags.
    const ItemListFlags &items() const { return m_items; }
    ItemListFlags &itemsOwned() { return m_items; }
    // The item list: the accessory (turnout) tables built from the listed accessories.
    const TurnoutTables &turnouts() const { return m_turnouts; }
    TurnoutTables &turnoutsOwned() { return m_turnouts; }
    // The mimic panel: the set's flags and the track-block tables.
    const MimicSetFlags &mimic() const { return m_mimic; }
    MimicSetFlags &mimicOwned() { return m_mimic; }
    const BlockTables &blocks() const { return m_blocks; }
    BlockTables &blocksOwned() { return m_blocks; }
    // The AIU allocation.
    const AiuTables &aiu() const { return m_aiu; }
    AiuTables &aiuOwned() { return m_aiu; }
    // The memory transfers: the consists read from the station.
    const ConsistTables &consists() const { return m_consists; }
    ConsistTables &consistsOwned() { return m_consists; }
    // The memory transfers: what the transfer in flight and the scan's batches are doing.
    const TransferFlags &transfers() const { return m_transfers; }
    TransferFlags &transfersOwned() { return m_transfers; }
    // The CV editor: copied CVs, backup options, programming track in use.
    const CvEditorFlags &cveditor() const { return m_cveditor; }
    CvEditorFlags &cveditorOwned() { return m_cveditor; }
    // The link's start-up chain: its progress and the switches it acts on.
    const StartupFlags &startup() const { return m_startup; }
    StartupFlags &startupOwned() { return m_startup; }
    // The loco tracking: which loco or consist occupies each block.
    const TrackingTables &tracking() const { return m_tracking; }
    TrackingTables &trackingOwned() { return m_tracking; }

private:
    void resetTables();

    ConnectionState m_link;
    CabTables m_cabs;
    ItemListFlags m_items;
    TurnoutTables m_turnouts;
    MimicSetFlags m_mimic;
    BlockTables m_blocks;
    AiuTables m_aiu;
    ConsistTables m_consists;
    TransferFlags m_transfers;
    CvEditorFlags m_cveditor;
    StartupFlags m_startup;
    TrackingTables m_tracking;
};
