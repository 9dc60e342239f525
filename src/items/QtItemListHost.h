// The item-list host of a real window: message boxes through the program's message service, Qt's file
// dialogs, and hooks the main window fills for the status bar, the link handshake and the item windows.
#pragma once

#include "items/ItemListHost.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class MessageService;

class QtItemListHost : public ItemListHost
{
public:
    // `messages` may be null: the boxes are then shown by QMessageBox over `window`.
    QtItemListHost(QWidget *window, MessageService *messages);

    Msg::Answer MsgBoxCentre(const QString &text, Msg::Style buttons, const QString &title) override;
    QString openFileName(const QString &title, const QString &folder, const QString &filter) override;
    QString saveFileName(const QString &title, const QString &proposed, const QString &filter) override;
    void waitForExclusiveAccess() override;
    void giveBackAccess() override;
    void askCabRescan() override;
    void dropCabRescan() override;
    void cabAllocationOpening(bool deallocate) override;
    void setStatusPanel(int panel, const QString &text) override;
    QString statusPanel(int panel) const override;
    bool raiseWindow(const QString &tag) override;
    bool closeWindow(const QString &tag) override;
    bool stopOperatePanel(const QString &tag) override;
    bool openItemWindow(const clsItem::WindowRequest &request) override;
    void showUserAlert(const QString &caption, int kind, const QString &subject, const QString &note) override;
    void openCabAllocation(bool deallocate, const QString &label) override;
    void setOperateLock() override;
    void setDialogLock() override;
    void holdItemEntriesOff(bool held) override;
    void showFindDialog() override;
    void showPropertiesDialog() override;
    void showPrintWindow() override;
    void bringToFront() override;

    // Filled by the main window; an empty hook does nothing.
    std::function<void(int, const QString &)> statusSetter;
    std::function<QString(int)> statusGetter;
    std::function<void()> exclusiveAccess;
    std::function<void()> accessDone;
    std::function<void()> cabRescan;
    std::function<void()> cabRescanDropped;
    std::function<void(bool)> cabAllocationMode;
    std::function<bool(const clsItem::WindowRequest &)> itemWindowOpener;
    std::function<void(const QString &, int, const QString &, const QString &)> userAlert;
    std::function<void(bool, const QString &)> cabAllocation;
    std::function<bool(const QString &)> operatePanelStopper;
    std::function<void()> operateLock;
    std::function<void()> dialogLock;
    std::function<void(bool)> itemEntriesHold;
    std::function<void()> findDialog;
    std::function<void()> propertiesDialog;
    std::function<void()> printWindow;

    // The top-level window whose "tag" property is the text, or null.
    static QWidget *findWindow(const QString &tag);

private:
    QPointer<QWidget> m_window;
    MessageService *m_messages;
    QString m_panels[4];
};
