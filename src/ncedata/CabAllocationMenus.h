// Attaches the cab allocation window to the program: the item list's Allocate NCE Cab and Deallocate commands
// (Item menu and pop-up menu) open it, the memory transfers report its page reads and its write to it, and
// its closing gives the main window's menus back and keeps the cab it closed on.
#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class ItemListAttachment;
class LinkAttach;
class MainWindowHost;
class MorvaneState;
class Settings;
class frmNCEAllocate;

class CabAllocationMenus : public QObject
{
    Q_OBJECT
public:
    CabAllocationMenus(MainWindowHost &window, MorvaneState &state, LinkAttach &link, ItemListAttachment &items,
                       Settings &settings, QObject *parent = nullptr);
    ~CabAllocationMenus() override;

    // Opens the window for the current item (the item list has checked the item and set the mode).
    void open(bool deallocate, const QString &label);
    frmNCEAllocate *window() const;

private:
    void closed(int lastCab);

    MainWindowHost &m_window;
    MorvaneState &m_ms;
    LinkAttach &m_link;
    ItemListAttachment &m_items;
    Settings &m_settings;
    std::unique_ptr<class ItemListAllocation> m_list;
    // Held as a QObject: while the window's base class is being destroyed its events still reach the menus, and
    // the window is then no longer an frmNCEAllocate (window() says so by returning null).
    QPointer<QObject> m_form;
};
