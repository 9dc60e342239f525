// What the item-list commands need of the window that hosts them: message boxes and file dialogs
// (which tests answer), the exclusive-access handshake with the command-station link, the status bar,
// and the item windows of other subsystems. Everything but the first group has a do-nothing default.
#pragma once

#include "core/clsItem.h"
#include "platform/MessageService.h"

#include <QString>

class ItemListHost
{
public:
    virtual ~ItemListHost() = default;

    // A modal box centred on the main window.
    virtual Msg::Answer MsgBoxCentre(const QString &text, Msg::Style buttons, const QString &title) = 0;
    // File dialogs; an empty result means cancelled. Filters in Qt's form ("Item Lists (*.itl);;...").
    virtual QString openFileName(const QString &title, const QString &folder, const QString &filter) = 0;
    virtual QString saveFileName(const QString &title, const QString &proposed, const QString &filter) = 0;

    // Pause cab and AIU polling (hourglass, until the link tick grants a hold, bounded), and give the
    // hold back.
    virtual void waitForExclusiveAccess() {}
    virtual void giveBackAccess() {}
    // The link's cab scan: every cab scanned again on a later cycle (a list was opened or filled), or the pending
    // rescan dropped (a new, empty list).
    virtual void askCabRescan() {}
    virtual void dropCabRescan() {}
    // The cab allocation window is about to open, to allocate the current item or to deallocate it: the NCE menu
    // is off meanwhile, and the deallocation mode holds until that window (or a new connection) ends it.
    virtual void cabAllocationOpening(bool deallocate) { Q_UNUSED(deallocate); }

    virtual void setStatusPanel(int panel, const QString &text) = 0;
    virtual QString statusPanel(int panel) const = 0;

    // Item windows, found by tag ("OperateLoco" + row key, "ConfigVars" + row key, ...).
    virtual bool raiseWindow(const QString &tag)
    {
        Q_UNUSED(tag);
        return false;
    }
    virtual bool closeWindow(const QString &tag)
    {
        Q_UNUSED(tag);
        return false;
    }
    // Stops the throttle behind the tag (speed 0, functions off); the window closes a second later.
    virtual bool stopOperatePanel(const QString &tag)
    {
        Q_UNUSED(tag);
        return false;
    }
    // Whether a window opened: a request for a window no subsystem builds yet opens nothing.
    virtual bool openItemWindow(const clsItem::WindowRequest &request)
    {
        Q_UNUSED(request);
        return false;
    }
    virtual void showUserAlert(const QString &caption, int kind, const QString &subject, const QString &note)
    {
        Q_UNUSED(caption);
        Q_UNUSED(kind);
        Q_UNUSED(subject);
        Q_UNUSED(note);
    }
    virtual void openCabAllocation(bool deallocate, const QString &label)
    {
        Q_UNUSED(deallocate);
        Q_UNUSED(label);
    }
    virtual void setOperateLock() {}
    virtual void setDialogLock() {}
    // The commands that act on the current item (Edit CVs, Allocate, Deallocate, Operate, Loco Tracking, and their
    // buttons and pop-up twins) are held off while the current item's row is not highlighted.
    virtual void holdItemEntriesOff(bool held) { Q_UNUSED(held); }
    virtual void showFindDialog() {}
    virtual void showPropertiesDialog() {}
    virtual void showPrintWindow() {}
    virtual void bringToFront() {}
};
