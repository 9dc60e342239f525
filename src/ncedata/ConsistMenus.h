// Attaches the consist manager to the program: the View menu's two consist status entries, the consist
// manager window they open (on the command station's consists or on a consist backup file), the menus and
// locks that window holds while open, and the link's exclusive use it keeps in the command-station view.
#pragma once

#include "core/CountHold.h"
#include "cveditor/ConsistStation.h"
#include "core/PollGate.h"
#include "link/ConnectionWatch.h"
#include "ncedata/ConsistList.h"
#include "ncedata/ConsistViewState.h"
#include "ncedata/frmNCECnstSetup.h"

#include <QObject>
#include <QPointer>

#include <map>

class ItemListAttachment;
class LinkAttach;
class LinkController;
class MainWindowHost;
class MorvaneState;
class Settings;

class ConsistMenus : public QObject, private ConsistList, private ConsistManagerHost
{
    Q_OBJECT
public:
    ConsistMenus(MainWindowHost &window, MorvaneState &state, LinkAttach &link, ItemListAttachment &itemList,
                 Settings &settings, QObject *parent = nullptr);
    ~ConsistMenus() override;

    ConsistViewState &viewState() { return m_view; }
    frmNCECnstSetup *window() const { return m_form.data(); }

    void mnuViewConsists_Click();
    void mnuViewConsistBackup_Click();

private:
    // The entries a consist view takes from the user, as they were.
    void lockMenus();
    void giveMenusBack(bool opened);
    frmNCECnstSetup &openWindow();
    void showEntry();

    // ConsistList
    bool loaded() const override;
    int rowCount() const override;
    QString rowText(int row, int column) const override;
    int rowItem(int row) const override;
    std::vector<clsItem> &items() override;
    void refresh() override;
    void markChanged() override;

    // ConsistManagerHost
    MessageService &messages() override;
    bool connected() const override;
    ConsistCommands::Connection connection() const override;
    bool cvEditorsOpen() const override;
    bool requestStationRead() override;
    bool stationReadPending() const override;
    void takeLink(QObject *context, std::function<void(bool)> granted) override;
    bool queueCommands(const std::vector<QByteArray> &commands) override;
    bool waitQueueEmpty() override;
    bool sameStationOrSay() override;
    void emergencyStop() override;
    void windowClosed() override;

    MainWindowHost &m_window;
    MorvaneState &m_ms;
    LinkController &m_link;
    ItemListAttachment &m_itemList;
    Settings &m_settings;
    ConsistViewState m_view;
    ConsistStation m_station;
    QPointer<frmNCECnstSetup> m_form;
    PollGate::Hold m_linkHold;
    ConnectionWatch m_connection; // the connection the station's consists were read on
    // The window's block on the item list's file and edit commands while it is open.
    CountHold m_dialogHold;
    std::map<QString, bool> m_noted; // entry (or "button:" + key) -> enabled before the view
    bool m_nceMenuWasOn = true;
};
