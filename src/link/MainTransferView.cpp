#include "link/MainTransferView.h"

#include "core/frmMorvane.h"
#include "platform/MessageService.h"

#include <QApplication>

void MainTransferView::setBusy(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void MainTransferView::message(const QString &text, const QString &title, MessageIcon icon)
{
    m_window.messages().MsgBoxCentre(text, static_cast<int>(icon), title);
}

void MainTransferView::scanLamp(ScanLamp lamp)
{
    QString picture;
    switch (lamp) {
    case ScanLamp::Red: picture = QStringLiteral("imgUSBRed"); break;
    case ScanLamp::Yellow: picture = QStringLiteral("imgUSBYel"); break;
    case ScanLamp::Green: picture = QStringLiteral("imgUSBGrn"); break;
    case ScanLamp::Blue:
    case ScanLamp::UsbConfig: picture = QStringLiteral("imgUSBBlu"); break;
    case ScanLamp::PowerPro: picture = QStringLiteral("imgPwrPro"); break;
    }
    m_window.setPanelPicture(5, picture, m_scanTip);
}

void MainTransferView::scanTip(const QString &tip)
{
    m_scanTip = tip;
}
