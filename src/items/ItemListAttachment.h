// Attaches the item list to the main window: its list view in the window's centre, the window's menu items
// and toolbar buttons bound to the item-list commands, the status bar, the start-up list, the exit steps and
// the exclusive-access handshake with the link. Created by the program before the main window's start-up and
// kept until the main window has been destroyed.
#pragma once

#include "items/ItemListState.h"

#include <QObject>
#include <QPointer>
#include <QSettings>

#include <memory>

class ItemListController;
class ItemListView;
class MorvaneState;
class QtItemListHost;
class Settings;
class frmFindItem;
class frmMorvane;

class ItemListAttachment : public QObject
{
    Q_OBJECT
public:
    ItemListAttachment(frmMorvane &window, MorvaneState &state, Settings &settings);
    ~ItemListAttachment() override;

    ItemListController &controller() { return *m_controller; }
    ItemListState &listState() { return m_listState; }
    // The host's item-window hooks are filled by the subsystems that own those windows.
    QtItemListHost &host() { return *m_host; }

private:
    void bindCommands();
    void syncEntry(const QString &name);
    void syncRecentFiles();
    void waitForExclusiveAccess();

    frmMorvane &m_window;
    MorvaneState &m_state;
    QSettings m_settings;
    ItemListState m_listState;
    std::unique_ptr<QtItemListHost> m_host;
    std::unique_ptr<ItemListController> m_controller;
    ItemListView *m_view = nullptr;
    QPointer<frmFindItem> m_find;
};
