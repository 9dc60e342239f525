// Attaches the item list to the main window: its list view in the window's centre, the window's menu items
// and toolbar buttons bound to the item-list commands, the status bar, the start-up list, the exit steps and
// the exclusive-access handshake with the link. Created by the program before the main window's start-up and
// destroyed before the main window, taking back what it gave the window and the link.
#pragma once

#include "items/ItemListState.h"
#include "core/PollGate.h"

#include <QObject>
#include <QPointer>
#include <QSettings>
#include <QStringList>

#include <functional>
#include <memory>

class ItemListController;
class ItemListRows;
class ItemListView;
class LinkAttach;
class MorvaneState;
class QtItemListHost;
class Settings;
class frmFindItem;
class MainWindowHost;

class ItemListAttachment : public QObject
{
    Q_OBJECT
public:
    ItemListAttachment(MainWindowHost &window, MorvaneState &state, Settings &settings);
    ~ItemListAttachment() override;

    ItemListController &controller() { return *m_controller; }
    ItemListState &listState() { return m_listState; }
    // The host's item-window hooks are filled by the subsystems that own those windows.
    QtItemListHost &host() { return *m_host; }
    // The rows as cab reports and memory transfers see them.
    ItemListRows &rows() { return *m_rows; }
    // An operate panel changed accessory states, or the block a loco is tracked in: the exit path offers to save.
    void markAccessoryStatusChanged();
    void markLocoTrackChanged();
    // An editor is writing an item back: the list is marked as updating and its view takes no clicks meanwhile.
    void setListUpdating(bool updating);
    // The cab the cab allocation window closed on: the next opening starts there.
    void setLastCabAlloc(int cab);
    // The recent files, newest first; and the list put back as it was (the File menu and the settings with it).
    const QStringList &recentFiles() const;
    void restoreRecentFiles(const QStringList &entries);

    // Gives the link what it needs of the item list: the list refresh, the outside request to open a list,
    // the rows that cab and AIU reports and the memory transfers mark, and the release of cab-held items at a
    // scan start. Undone when either side goes.
    void bindLink(LinkAttach &link);

private:
    void bindCommands();
    void syncEntry(const QString &name);
    void syncRecentFiles();
    void waitForExclusiveAccess();
    void unbindLink();

    MainWindowHost &m_window;
    MorvaneState &m_state;
    QSettings m_settings;
    ItemListState m_listState;
    std::unique_ptr<QtItemListHost> m_host;
    std::unique_ptr<ItemListController> m_controller;
    std::unique_ptr<ItemListRows> m_rows;
    QPointer<LinkAttach> m_link;
    QMetaObject::Connection m_linkWatch, m_switchWatch, m_startWatch;
    bool m_wasConnected = false;
    QPointer<ItemListView> m_view;
    QStringList m_handlers;
    std::function<void()> m_coreSaveMRUList;
    QPointer<frmFindItem> m_find;
    PollGate::Hold m_linkHold; // from a command's grant until it gives the link back
};
