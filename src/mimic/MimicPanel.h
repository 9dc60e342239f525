// The mimic panel's logic: loading, saving and emptying the set, new diagrams, the cell normalisation of a
// full redraw, block occupancy, turnout operation (the program's one turnout service) and the track path
// walks. Windows are views: they repaint a diagram when `diagramChanged` names it.
#pragma once

#include "core/CommandQueue.h"
#include "core/state/TurnoutWrites.h"
#include "link/AiuReport.h"
#include "mimic/MimicFile.h"
#include "mimic/MimicState.h"
#include "ncedata/MacroRunTurnouts.h"
#include "core/PendingWrites.h"
#include "operate/TurnoutControl.h"
#include "operate/TurnoutThrows.h"

#include <QObject>
#include <QStringList>

#include <functional>

class MorvaneState;
class OperateHost;

class MimicPanel : public QObject, public TurnoutControl, public MacroRunTurnouts
{
    Q_OBJECT
public:
    MimicPanel(MimicState &mimic, MorvaneState &shared, QObject *parent = nullptr);

    MimicState &state() { return m_mimic; }
    MorvaneState &shared() { return m_ms; }

    // ---- The set -------------------------------------------------------------------------------------------
    // Reads the whole file first; the open set is replaced only when every diagram was read and checked.
    MimicFile::ReadResult LoadMimicSet(const QString &path);
    // Writes the whole set; occupied marks are cleared in the set and in the file.
    MimicFile::WriteResult saveSet(const QString &path);
    void UnloadMimics();
    // Adds a diagram from the blank template; answers its number (0 when the set is full).
    int newMimic();
    // Renumbers the set: `order` lists present diagram numbers in their new order; diagrams it leaves out keep
    // their relative order after the listed ones, so every diagram gets a number of its own. Link cells and
    // turnout locations follow. False when the order names a diagram twice or one the set does not hold.
    bool reorder(const std::vector<int> &order);
    // Removes diagram d; the others close the gap in their order, links to d lead nowhere and links to the others
    // follow their new numbers. False when the set holds no diagram d.
    bool deleteMimic(int d);

    // ---- Edits ----------------------------------------------------------------------------------------------
    // One edit of diagram n: the record replaces the diagram and its title row; the turnout locations and the
    // block tables are derived from the set again and the diagram is redrawn once.
    void commitEdit(int n, const clsMimic &record);
    // Block `block` takes `name` in the block names and on every cell of that block in every diagram.
    void PropagateBlockName(int block, const QString &name);

    // ---- Drawing ---------------------------------------------------------------------------------------------
    // Full redraw of diagram n: every cell's codes become those of the picture it shows, and the turnout
    // table records where each turnout is drawn.
    void DisplayMimicData(int n);
    // Every turnout's diagram location rebuilt from the diagrams: words 2 and 5 never point at a stale cell.
    void rebuildTurnoutLocations();
    // The neighbours of every block East and West, and the cells drawn in each block, from the whole set.
    void BuildBlockAdjacency();
    void BuildBlockElements();
    // Occupancy of one block shown again on every diagram that draws it (cells read it from the block table).
    void UpdateBlockDetect(int block);
    // Full refresh: every diagram redrawn, every path traced again, the AIUs asked to report again.
    void MimicRefresh();

    // What a double-click (or a one-click press) on cell (c, r) of diagram n did.
    enum class CellAction { None, NotConnected, Manual, Operated, Link };
    // A turnout cell is thrown only while a station is connected: a command queued now would be sent whenever
    // a station connects later. A link cell is left to the window, which brings its target forward.
    CellAction operateCell(int n, int c, int r);
    // Redraws what an AIU report changed: block occupancy and the sensed turnouts with their routes.
    void aiuReportApplied(const AiuReportEffects &effects);

    // ---- Turnouts ---------------------------------------------------------------------------------------------
    QChar updateTurnoutState(int turnout, QChar direction) override;
    quint64 lastCommandSerial() const override { return m_lastSerial; }
    // The same with the macro-table cell for the queue entry; `turnout` becomes the output address.
    QChar UpdateTurnoutState(int &turnout, QChar direction, int row, int col) override;
    // Records positions a command-station macro set: no command.
    void SetTurnoutConnect(int turnout, QChar direction) override;
    // Queues one accessory command and moves the turnout's cells.
    QueueResult GenCmdPkt(const QByteArray &command, int turnout, QChar direction, int row, int col) override;
    QueueResult runAccessory(const QByteArray &command, int turnout, QChar direction, int row, int col) override;
    void showStationMacro(quint64 serial, const std::vector<std::pair<int, QChar>> &turnouts) override;

    // ---- Paths ------------------------------------------------------------------------------------------------
    void UpdateTurnoutPaths(int turnout, bool leg2);
    void UpdateLayoutPaths();
    void UpdateChangedTOPath(int turnout);
    void UpdateTurnoutDirns();
    void UpdateChangedTODirn(int turnout);

    // ---- Route frames ------------------------------------------------------------------------------------------
    // The frames the route finder shows on diagram n, kept as the table's "NNRR" counts.
    void setRouteFrameCounts(int n, int normal, int reverse);
    std::pair<int, int> routeFrameCounts(int n) const;

    // ---- Hooks -------------------------------------------------------------------------------------------------
    // The item list and the accessory panels (owner item number, button index); null: none.
    void setOperate(OperateHost *host, std::function<void(int, int)> notifyPanel);
    // Asks the command server for `n` forced AIU reports.
    void setForceAIUReport(std::function<void(int)> force) { m_forceAiu = std::move(force); }

    // The steps a walk may take at most: every cell of a full set once.
    static constexpr int WalkBound = MimicState::MaxMimic * clsMimic::Cells;

signals:
    void diagramChanged(int n);
    // The set was replaced or emptied: windows are made again.
    void setReplaced();
    // Diagram n was added to the end of the set: windows are made again; the other diagrams are as they were.
    void diagramAdded(int n);
    // Turnouts thrown from a diagram whose commands the station never confirmed, one line each naming the
    // turnout and what became of its command; those not sent show their last position again.
    void throwsNotConfirmed(const QStringList &lines);

private:
    quint16 word(int a, int w) const;
    // Position bits of word 0, and of word 4 for a second leg.
    void setPositionBit(int a, quint16 bit, bool on);
    void setSecondLegBit(int a, quint16 bit, bool on);
    void recomputeMismatch(int a);
    void showPosition(int a, bool normal);
    void notifyPanel(int a, bool normal);
    void moveCell(int location, int expectTurnout, bool normal, bool red);
    void updateTurnoutConnect(int n, int c, int r);
    void updateMimicDirns(int n, int c, int r, bool red);
    void walk(int m, int c, int r, int dir, std::uint8_t mark, QList<int> &touched);
    void fillTable();
    // The set becomes the diagrams `kept` (old numbers) in that order, numbered 1 up; link cells follow, and a
    // link to a diagram left out leads nowhere.
    void renumber(const std::vector<int> &kept);
    void forceAiuReports();
    void log(const QString &text);

    MimicState &m_mimic;
    MorvaneState &m_ms;
    TurnoutWrites m_turnouts;
    OperateHost *m_host = nullptr;
    std::function<void(int, int)> m_notify;
    std::function<void(int)> m_forceAiu;
    quint64 m_lastSerial = 0;
    // Throws not yet acknowledged, put back when they never reach the station; those of a diagram's cells
    // are followed for the report.
    TurnoutThrows m_throws;
    PendingWrites m_cellThrows;
};
