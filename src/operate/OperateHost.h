#pragma once

#include <QString>

class clsItem;
class OperateEntry;

// What an operate panel needs of the rest of the program: its item in the item list, the list's columns and
// locks, the operate slots and the link's flags. The main window gives one to every panel; tests give a fake.
class OperateHost
{
public:
    virtual ~OperateHost() = default;

    // ---- The item list ----
    // The entry of the item list under this index, or null when there is none.
    virtual clsItem *item(int index) = 0;
    // Appends a record under the next key of the list and answers that key.
    virtual int appendItem(const clsItem &item) = 0;
    virtual void refreshItemList() = 0;
    // Writes a column ("Speed", "SpSts", "FL", "Funct 1-8") of every shown row with this row key.
    virtual void setListCell(const QString &rowKey, const QString &column, const QString &text) = 0;
    // The list has unsaved changes: the changed mark and a new undo state.
    virtual void markListEdited() = 0;
    // The status bar's changed mark only (a panel closing after another changed the list).
    virtual void showListChangedMark() = 0;
    virtual void setOperateLock() = 0;
    // The accessory states, or the blocks a loco is tracked in, changed: the exit path offers to save the list.
    virtual void markAccessoryStatusChanged() = 0;
    virtual void markLocoTrackChanged() = 0;
    // The list's current row (iCurRow), when beyond its shown rows, becomes the last shown row.
    virtual void clampCurrentRow() {}

    // ---- Operate slots ----
    // Takes the first free slot (1-8) and counts the panel; 0 when all eight are in use.
    virtual int takeOperateSlot() = 0;
    virtual void releaseOperateSlot(int slot) = 0;
    virtual OperateEntry &operateEntry(int slot) = 0;

    // ---- The link ----
    virtual bool nceUsb() const = 0;
    // A command station is connected: without one, panel commands go nowhere.
    virtual bool linkConnected() const = 0;
    virtual void initiateEmStop() = 0;
    // Takes the link from the automatic polls around a question or a memory read; false when it was not
    // granted in time (the caller goes on without it). giveLink hands it back.
    virtual bool takeLink() { return true; }
    virtual void giveLink() {}
    // Reads the command station's turnout states into the state's TurnoutStates (the serial PowerPro); returns
    // when the read has ended or given up.
    virtual void readTurnoutStates() {}
};
