// Gives the program its CV editors: opens one for the item-list row asked for (Item > Edit CVs, the toolbar's
// Edit CV button, a row double-click), brings an item's open editor to the front instead of opening a second
// one, and is the host every editor commits through. Created by the program after the item list and the
// operate panels; destroyed before them.
#pragma once

#include "cveditor/CvClipboard.h"
#include "cveditor/ConsistStation.h"
#include "cveditor/CvEditorHost.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>

class ItemListAttachment;
class LinkAttach;
class LinkProgTrackLink;
class QtLinkScheduler;
class Settings;
class MorvaneState;
class MainWindowHost;
class frmConfigVars;

class CvEditorAttachment : public QObject, public CvEditorHost
{
    Q_OBJECT
public:
    CvEditorAttachment(MainWindowHost &window, MorvaneState &state, ItemListAttachment &itemList,
                       Settings *settings = nullptr);
    ~CvEditorAttachment() override;

    // Opens the editor of the row key's item; nothing (and no count) when the key names no item.
    frmConfigVars *open(const clsItem::WindowRequest &request);
    // The programming track reaches the station through the link.
    void bindLink(LinkAttach &link);

    // CvEditorHost
    std::vector<clsItem> &itemList() override;
    void listCommitted(int newIndex) override;
    CountHold editorOpened() override;
    void editorClosed(bool accessory) override;
    void accessoryEditorAdded() override;
    void setListUpdating(bool updating) override;
    Msg::Answer message(const QString &text, Msg::Style style, const QString &title) override;
    void openItemEditor(int index) override;
    bool allIndexCVs() const override;
    void setAllIndexCVs(bool on) override;
    bool showAcsyCVs() const override;
    CvClipboard &clipboard() override;
    QString consistStatus() const override;
    void reserveConsistAddress(int address, bool reserve) override;
    void storeConsistTables(int consist, const ConsistCommands::Transfer &t) override;
    bool connected() const override;
    ConsistCommands::Connection connection() const override;
    bool takeLinkForTransfer() override;
    bool queueCommands(const std::vector<QByteArray> &commands) override;
    bool waitQueueEmpty() override;
    void giveBackLink() override;
    ProgTrack *progTrack() override { return m_progTrack.get(); }
    Settings *settings() override { return m_settings; }
    const TurnoutTables *turnoutTables() const override;
    void itemProgrammed(int itemIndex) override;
    bool operatePanelsOpen() const override;

private:
    MainWindowHost &m_window;
    MorvaneState &m_state;
    ItemListAttachment &m_itemList;
    ConsistStation m_station;
    // Consist addresses that open editors have taken for consists not yet in the list, with a count each.
    std::map<int, int> m_reservedConsists;
    CvClipboard m_clipboard;
    std::function<bool(const clsItem::WindowRequest &)> m_nextOpener;
    Settings *m_settings = nullptr;
    std::unique_ptr<QtLinkScheduler> m_progScheduler;
    std::unique_ptr<LinkProgTrackLink> m_progLink;
    std::unique_ptr<ProgTrack> m_progTrack;
};
