/*
 * Sets the state's start values: the four hidden default lists, eight entries each, and one
 * routine that the constructor and `reset()` both call. That routine resets every sub-state,
 * clears the command queue, replaces the operate buffer and sets the counters and flags. It leaves
 * the logs, the window registry, the poll gate and the folders as they are.
 */
#include "core/MorvaneState.h"

const std::array<QStringList, 4> MorvaneState::lstFncOptn = {
    QStringList{QStringLiteral("Function - F1"), QStringLiteral("Function - F2"), QStringLiteral("Function - F3"),
                QStringLiteral("Function - F4"), QStringLiteral("Function - F5"), QStringLiteral("Function - F6"),
                QStringLiteral("Function - F7"), QStringLiteral("Function - F8")},
    QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("1"),
                QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("2")},
    QStringList{QStringLiteral("Output 1"), QStringLiteral("Output 2"), QStringLiteral("Output 3"),
                QStringLiteral("Output 4"), QStringLiteral("Output 5"), QStringLiteral("Output 6"),
                QStringLiteral("Output 7"), QStringLiteral("Output 8")},
    QStringList(8, QStringLiteral("1")),
};

// The queue is built with cmdLog, which is declared before it and so is already constructed. The
// same clock goes to both the status log and the queue.
MorvaneState::MorvaneState(DayClock clock) : log(clock), queue(cmdLog, clock) { resetTables(); }

void MorvaneState::reset() { resetTables(); }

void MorvaneState::resetTables()
{
    m_items.reset();
    m_mimic.reset();
    m_consists.reset();
    m_turnouts.reset();
    m_blocks.reset();
    m_tracking.reset();
    m_aiu.reset();
    OperAcsySensed.fill(0);
    m_cabs.reset();

    bMacroFormOpen = false;

    queue.ClearCommandQueue();
    // Assigning a fresh buffer also empties every slot's report handlers, so any handler a panel
    // set is gone after a reset.
    opBuff = OperateBuffer{};
    iOperateCount = iOpenEditors = iCfgVarsLoaded = 0;
    bAlertShown = false;
    bMenusEnabled = true;
    bDiagnostics = false;

    m_cveditor = CvEditorFlags{};
    m_link = ConnectionState{};
    m_transfers = TransferFlags{};
    m_startup.reset();
}
