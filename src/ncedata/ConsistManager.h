// What the consist manager window shows and does, without the window: the status of every consist address and
// the colours and owner text that go with it, the consist item and member lookups over the item list's rows,
// the members of the selected consist from the station (or backup file) or from the item list, and the
// changes to the item list and the consist tables that Activate, Transfer and Clear make. The window and the
// tests drive it; commands are only built here, the caller queues them.
#pragma once

#include "cveditor/ConsistCommands.h"
#include "core/state/ConsistRecords.h"
#include "ncedata/ConsistList.h"
#include "ncedata/ConsistViewState.h"

#include <QColor>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class MorvaneState;

class ConsistManager
{
public:
    ConsistManager(MorvaneState &state, ConsistViewState &view, ConsistList &list);

    // Colours as the status table gives them (24-bit blue-green-red values).
    static constexpr quint32 kWhite = 0xFFFFFF, kBlack = 0x000000, kListOnly = 0xFFCC66, kActivated = 0xFF6633,
                             kBoth = 0x66CCFF, kSourceOnly = 0x66FF99, kNoAddress = 0x030303;
    static QColor colour(quint32 bgr);

    bool fromBackupFile() const;
    // The status letter of consist `a` in the view shown.
    QChar status(int a) const;
    const ConsistTables &source() const;

    struct Found {
        int row = 0;   // 1-based display row
        int index = 0; // in the item list
    };
    // The first shown row of a consist item for consist address `a`.
    std::optional<Found> consistItem(int a) const;
    // The first shown row whose address column names the member (any type).
    std::optional<Found> member(quint8 hi, quint8 lo) const;

    // A grid cell: colours by status, and the item list's members of "A" and "B" consists noted.
    struct Cell {
        quint32 back = kWhite, text = kBlack;
        bool keep = false; // a status letter outside the four: the cell keeps its colours
    };
    Cell colourCell(int a);
    // Every address 1-127, noting members as colourCell does.
    std::array<Cell, 128> colourGrid();

    // Who holds consist `a`, as the owner label names it in the view shown ("Not in Use", "Morvane",
    // "Morvane + NCE", "NCE"; in the backup-file view "Morvane+Bk'File" and "Backup File"); empty for a status
    // letter outside the four.
    QString owner(int a) const;
    // What a screen reader reads for the grid cell of address `a` painted as `cell`: the address and who holds it.
    QString cellName(int a, const Cell &cell) const;

    // The selected consist as the labels, buttons and member rows show it.
    struct Display {
        bool valid = false;            // a is 1-127 and its status one of the four: the rows are rewritten
        QString address, owner;
        quint32 back = kWhite, text = kBlack;
        bool transfer = false, activate = false, clear = false;
        QString clearCaption, clearTip;
        bool stationOption = false, listOption = false;
        std::optional<int> selectOption;  // 0 station, 1 item list
        std::array<QString, 6> memberAddress, memberDescription;
    };
    // `stationOption` says which member set a "B" consist shows; `cell` the selected cell's colours.
    Display show(int a, bool stationOptionSelected, const Cell &cell, bool connected) const;

    // The item list's members of consist c (ListCnstLead, ListCnstRear, ListCnstMids), laid out as the tables.
    const ConsistTables &listTables() const { return m_listTables; }

    // ---- Activate ----------------------------------------------------------------------------------------------
    // Sends (builds) consist item `index`: the commands in queue order; status, tables and the item as after
    // the activation (the changed mark and the "V" marks included).
    std::vector<QByteArray> activate(int index, ConsistCommands::Connection connection);

    // ---- Transfer ----------------------------------------------------------------------------------------------
    // The reassignment question for a member already in another consist: true for Yes.
    using AskReassign = std::function<bool(const QString &text)>;
    // Consist `a` of the view's source becomes a consist item with `reversed` bit n for member n.
    void transfer(int a, quint8 reversed, const AskReassign &ask);

    // ---- Clear -------------------------------------------------------------------------------------------------
    // Clears consist `a`: the commands to queue (kill twice on a serial PowerPro, else the release of the
    // item's or the station's members), the status, tables and item marks as after the clear.
    std::vector<QByteArray> clear(int a, ConsistCommands::Connection connection);

    // ---- A loss ------------------------------------------------------------------------------------------------
    // What Activate or Clear of consist `a` changes, as it stood before: put back when the station did not
    // acknowledge every command, so that the window shows only what the station is known to hold.
    struct Before {
        int consist = 0;
        QChar status;
        ConsistRecords::SentConsist sent;
        std::vector<clsItem> items;
        ConsistTables listTables;
    };
    Before before(int a) const;
    void putBack(const Before &b);

private:
    static std::array<ConsistCommands::Slot, 6> slotsOf(const ConsistTables &t, int c);
    static void writeSlots(clsItem &item, const ConsistTables &t, int c);
    static void noteMembers(ConsistTables &t, const clsItem &item);
    void setStatus(int a, QChar s);
    clsItem &append(clsItem item);
    // Replaces item `index` by a changed copy appended to the list; returns the copy.
    clsItem &replace(int index, const std::function<void(clsItem &)> &change);
    void markMembers(int a, QChar mark);
    void reassign(const clsItem &previous, quint8 memberHi);
    clsItem newMember(quint8 hi, quint8 lo) const;

    MorvaneState &m_state;
    ConsistViewState &m_view;
    ConsistList &m_list;
    ConsistTables m_listTables;
};
