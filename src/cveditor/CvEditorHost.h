// What a CV editor window needs of the rest of the program: the item list it edits and commits to, the
// shared editor switches and consist tables, the command queue for a consist transfer and the message
// boxes. The program gives one host to every editor; tests give their own.
#pragma once

#include "core/CountHold.h"
#include "core/clsItem.h"
#include "cveditor/ConsistCommands.h"
#include "platform/MessageService.h"

#include <QByteArray>
#include <QString>

#include <vector>

struct CvClipboard;
class ProgTrack;
class Settings;
struct TurnoutTables;

class CvEditorHost
{
public:
    virtual ~CvEditorHost() = default;

    virtual std::vector<clsItem> &itemList() = 0;
    // The list after a commit: the new entry current, the list refreshed, marked changed, an undo step.
    virtual void listCommitted(int newIndex) = 0;
    // The editor's share of the open-editor count (with the dialog lock that follows it), held until it closes.
    virtual CountHold editorOpened() { return {}; }
    // The editor has closed; `accessory`: it was counted as an accessory editor.
    virtual void editorClosed(bool accessory) { Q_UNUSED(accessory); }
    virtual void accessoryEditorAdded() = 0;
    // The list view is disabled while an editor commits or closes.
    virtual void setListUpdating(bool updating) = 0;

    virtual Msg::Answer message(const QString &text, Msg::Style style, const QString &title) = 0;
    // Opens the CV editor of list entry `index`, or brings its open editor to the front.
    virtual void openItemEditor(int index) { Q_UNUSED(index); }

    // Shared switches.
    virtual bool allIndexCVs() const = 0;
    virtual void setAllIndexCVs(bool on) = 0;
    virtual bool showAcsyCVs() const = 0;
    virtual CvClipboard &clipboard() = 0;

    // Consist tables and the command station.
    // One letter per consist address 0-127: "N" free; an address another open editor has taken for a new
    // consist reads as in use.
    virtual QString consistStatus() const = 0;
    // Takes (or gives back) a consist address for a consist that is not in the list yet.
    virtual void reserveConsistAddress(int address, bool reserve)
    {
        Q_UNUSED(address);
        Q_UNUSED(reserve);
    }
    virtual void storeConsistTables(int consist, const ConsistCommands::Transfer &t) = 0;
    virtual bool connected() const = 0;
    virtual ConsistCommands::Connection connection() const = 0;
    // Takes the link for a transfer (polls off); false when it is not granted within its bound.
    virtual bool takeLinkForTransfer() = 0;
    // Queues every command or none; false when the queue cannot take them all.
    virtual bool queueCommands(const std::vector<QByteArray> &commands) = 0;
    // Waits, with a bound, until the queued commands have gone to the command station; false on time-out.
    virtual bool waitQueueEmpty() = 0;
    virtual void giveBackLink() = 0;

    // The programming track and its handshake, once the program has bound the link; null until then (the
    // Program and Read/Verify buttons stay off).
    virtual ProgTrack *progTrack() { return nullptr; }
    // The program's settings (the Program, Verify and Accessory options); null in tests that give none.
    virtual Settings *settings() { return nullptr; }
    // A program run's dialog closed: the list's entry is no longer marked not programmed.
    virtual void itemProgrammed(int itemIndex) { (void)itemIndex; }
    // The turnout tables as the item list last built them; null in tests that give none.
    virtual const TurnoutTables *turnoutTables() const { return nullptr; }
    // An operate panel of any item is open (no programming meanwhile).
    virtual bool operatePanelsOpen() const { return false; }
};
