/*
 * Implements the item list's host interface for a real window. Message boxes go to the message
 * service when one was given, otherwise to a QMessageBox over the window, and file names come from
 * Qt's file dialogs. Most other calls only forward to a std::function hook set by the owner and do
 * nothing while that hook is empty. A few have a fallback of their own: status panels 1 to 3 are
 * also kept in m_panels, stopOperatePanel closes the tagged window, and showUserAlert shows an
 * exclamation box. Windows are found among the application's top-level widgets by their "tag"
 * property.
 */
#include "items/QtItemListHost.h"

#include "platform/MessageService.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

QtItemListHost::QtItemListHost(QWidget *window, MessageService *messages) : m_window(window), m_messages(messages) {}

Msg::Answer QtItemListHost::MsgBoxCentre(const QString &text, Msg::Style buttons, const QString &title)
{
    // When a message service is given it takes the whole call, and none of the QMessageBox code
    // below runs.
    if (m_messages)
        return m_messages->MsgBoxCentre(text, buttons, title);
    QMessageBox box(m_window);
    box.setWindowTitle(title);
    // CR LF line breaks are turned into LF on a copy made for the box, so the caller's text is
    // left unchanged.
    box.setText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    switch (buttons.icon) {
    case Msg::Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case Msg::Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Msg::Icon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case Msg::Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Msg::Icon::None:
        break;
    }
    switch (buttons.buttons) {
    case Msg::Buttons::OKCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Msg::Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case Msg::Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    // Any button style other than the three above shows OK alone.
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok:
        return Msg::OK;
    case QMessageBox::Yes:
        return Msg::Yes;
    case QMessageBox::No:
        return Msg::No;
    case QMessageBox::Cancel:
        return Msg::Cancel;
    default:
        // Any result of exec that is none of the four buttons is turned into an answer by
        // Msg::dismissResult from the requested style.
        return Msg::dismissResult(buttons);
    }
}

QString QtItemListHost::openFileName(const QString &title, const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileName(m_window, title, folder, filter);
}

QString QtItemListHost::saveFileName(const QString &title, const QString &proposed, const QString &filter)
{
    // The dialog asks before overwriting and refuses folders that do not exist.
    return QFileDialog::getSaveFileName(m_window, title, proposed, filter);
}

void QtItemListHost::waitForExclusiveAccess()
{
    if (exclusiveAccess)
        exclusiveAccess();
}

void QtItemListHost::giveBackAccess()
{
    if (accessDone)
        accessDone();
}

void QtItemListHost::askCabRescan()
{
    if (cabRescan)
        cabRescan();
}

void QtItemListHost::dropCabRescan()
{
    if (cabRescanDropped)
        cabRescanDropped();
}

void QtItemListHost::cabAllocationOpening(bool deallocate)
{
    if (cabAllocationMode)
        cabAllocationMode(deallocate);
}

void QtItemListHost::setStatusPanel(int panel, const QString &text)
{
    // Only panels 1 to 3 are kept locally, in slots 1 to 3 with slot 0 unused. This lets
    // statusPanel answer when no getter hook is set. Other panel numbers reach only the setter
    // hook.
    if (panel >= 1 && panel <= 3)
        m_panels[panel] = text;
    if (statusSetter)
        statusSetter(panel, text);
}

QString QtItemListHost::statusPanel(int panel) const
{
    // When the getter hook is set it wins over the local copy.
    if (statusGetter)
        return statusGetter(panel);
    return panel >= 1 && panel <= 3 ? m_panels[panel] : QString();
}

QWidget *QtItemListHost::findWindow(const QString &tag)
{
    // The first top-level widget whose tag matches, in the order QApplication lists them, is
    // returned.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->property("tag").toString() == tag)
            return w;
    }
    return nullptr;
}

bool QtItemListHost::raiseWindow(const QString &tag)
{
    QWidget *w = findWindow(tag);
    if (!w)
        return false;
    // showNormal comes first so that a minimized window is restored before it is raised and
    // activated.
    w->showNormal();
    w->raise();
    w->activateWindow();
    return true;
}

bool QtItemListHost::closeWindow(const QString &tag)
{
    QWidget *w = findWindow(tag);
    if (!w)
        return false;
    // A true result means the window was found and asked to close. Its own close handling may
    // still refuse.
    w->close();
    return true;
}

bool QtItemListHost::stopOperatePanel(const QString &tag)
{
    // Without a stopper hook, the tagged window is simply closed.
    return operatePanelStopper ? operatePanelStopper(tag) : closeWindow(tag);
}

bool QtItemListHost::openItemWindow(const clsItem::WindowRequest &request)
{
    // The result is false when no opener hook is set.
    return itemWindowOpener && itemWindowOpener(request);
}

void QtItemListHost::showUserAlert(const QString &caption, int kind, const QString &subject, const QString &note)
{
    if (userAlert)
        userAlert(caption, kind, subject, note);
    else
        MsgBoxCentre(subject + QStringLiteral("\r\n\r\n") + note, Msg::Exclamation, caption);
}

void QtItemListHost::openCabAllocation(bool deallocate, const QString &label)
{
    if (cabAllocation)
        cabAllocation(deallocate, label);
}

void QtItemListHost::setOperateLock()
{
    if (operateLock)
        operateLock();
}

void QtItemListHost::holdItemEntriesOff(bool held)
{
    if (itemEntriesHold)
        itemEntriesHold(held);
}

void QtItemListHost::setDialogLock()
{
    if (dialogLock)
        dialogLock();
}

void QtItemListHost::showFindDialog()
{
    if (findDialog)
        findDialog();
}

void QtItemListHost::showPropertiesDialog()
{
    if (propertiesDialog)
        propertiesDialog();
}

void QtItemListHost::showPrintWindow()
{
    if (printWindow)
        printWindow();
}

void QtItemListHost::bringToFront()
{
    // m_window is a QPointer, so it reads null once the window is destroyed, and then nothing
    // happens.
    if (!m_window)
        return;
    // Only a minimized window is restored. A maximized one keeps its size.
    if (m_window->isMinimized())
        m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
}
