#include "link/MainTransferView.h"

#include "platform/FileDialogs.h"
#include "link/TransferLockout.h"
#include "link/frmWaitNCEData.h"
#include "core/MainWindowHost.h"
#include "link/CommandServer.h"
#include "link/LinkController.h"
#include "platform/MessageService.h"

#include <QLabel>

void MainTransferView::setBusy(bool busy)
{
    if (busy)
        m_window.widget().setCursor(Qt::WaitCursor);
    else
        m_window.widget().unsetCursor();
}

void MainTransferView::releaseInterface() { transferLockout::releaseMenus(m_window, m_link); }

void MainTransferView::setOperateEnabled(bool on) { transferLockout::setOperateEntries(m_window, on); }

QString MainTransferView::askSavePath(const SaveRequest &request)
{
    return FileDialogs::savePath(m_window.widget(), request);
}

void MainTransferView::setProgress(double percent)
{
    if (frmWaitNCEData *w = frmWaitNCEData::find(m_window.widget()))
        w->setProgress(percent);
}

void MainTransferView::setProgressCaption(const QString &caption)
{
    if (frmWaitNCEData *w = frmWaitNCEData::find(m_window.widget()))
        w->setWindowTitle(caption);
}

void MainTransferView::closeProgress() { frmWaitNCEData::unload(m_window.widget()); }

void MainTransferView::message(const QString &text, const QString &title, MessageIcon icon)
{
    m_window.messages().MsgBoxCentre(text, icon, title);
}

void MainTransferView::scanLamp(ScanLamp lamp)
{
    QString picture;
    switch (lamp) {
    case ScanLamp::Red:
        picture = QStringLiteral("imgUSBRed");
        break;
    case ScanLamp::Yellow:
        picture = QStringLiteral("imgUSBYel");
        break;
    case ScanLamp::Green:
        picture = QStringLiteral("imgUSBGrn");
        break;
    case ScanLamp::Blue:
    case ScanLamp::UsbConfig:
        picture = QStringLiteral("imgUSBBlu");
        break;
    case ScanLamp::PowerPro:
        picture = QStringLiteral("imgPwrPro");
        break;
    }
    // The link keeps the panel, so that its next repaint shows the lamp rather than what it showed before.
    m_link.setSystemPanel(picture, m_scanTip);
}

void MainTransferView::scanTip(const QString &tip) { m_scanTip = tip; }

void MainTransferView::scanCaption(const QString &caption)
{
    if (auto *label = m_window.pbxCabScan()->findChild<QLabel *>(QStringLiteral("lblCabScan")))
        label->setText(caption);
}

void MainTransferView::connectionTip(const QString &tip) { m_link.setStationTip(tip); }

void MainTransferView::connectionLost() { m_link.stationLost(); }

void MainTransferView::memAddress(const QString &text)
{
    if (m_diag)
        m_diag->memAddress(text);
}

void MainTransferView::memProgress(double percent)
{
    if (m_diag)
        m_diag->memProgress(percent);
}

void MainTransferView::memRetries(int count)
{
    if (m_diag)
        m_diag->memRetries(count);
}

void MainTransferView::memFailed()
{
    if (m_diag)
        m_diag->memFailed();
}

void MainTransferView::memClose()
{
    if (m_diag)
        m_diag->memClose();
}

void MainTransferView::watchText(const QString &text)
{
    if (m_diag)
        m_diag->watchText(text);
}

void MainTransferView::watchLamp(ScanLamp lamp)
{
    if (m_diag)
        m_diag->watchLamp(lamp);
}

void MainTransferView::watchPaused()
{
    if (m_diag)
        m_diag->watchPaused();
}

void MainTransferView::watchClose()
{
    if (m_diag)
        m_diag->watchClose();
}

void MainTransferView::macroRestoreComplete(bool ok)
{
    if (m_macroView)
        m_macroView->macroRestoreComplete(ok);
}

void MainTransferView::macrosRetrieved(int first, int count, int bytesPerMacro, const QString &rawHex)
{
    if (m_macroView)
        m_macroView->macrosRetrieved(first, count, bytesPerMacro, rawHex);
}

void MainTransferView::macroRetrieveFailed()
{
    if (m_macroView)
        m_macroView->macroRetrieveFailed();
}

void MainTransferView::showSetupWindow(const NceSetupData &data)
{
    if (m_setupView)
        m_setupView->showSetupWindow(data);
}

void MainTransferView::cabStatusRefreshed(int cab)
{
    if (m_cabStatusView)
        m_cabStatusView->cabStatusRefreshed(cab);
}

void MainTransferView::allocationRefreshed(int cab)
{
    if (m_allocView)
        m_allocView->allocationRefreshed(cab);
}

void MainTransferView::allocationEnable()
{
    if (m_allocView)
        m_allocView->allocationEnable();
}

void MainTransferView::cabWriteFinished(CabWriteEnd end)
{
    if (m_cabStatusView && end == CabWriteEnd::HandSetupDealloc)
        m_cabStatusView->cabWriteFinished(end);
    if (m_allocView && (end == CabWriteEnd::Alloc || end == CabWriteEnd::AllocDealloc))
        m_allocView->cabWriteFinished(end);
}

void MainTransferView::cabWriteFailed(bool allocationWindow)
{
    if (m_cabStatusView && !allocationWindow)
        m_cabStatusView->cabWriteFailed(allocationWindow);
    if (m_allocView && allocationWindow)
        m_allocView->cabWriteFailed(allocationWindow);
}
