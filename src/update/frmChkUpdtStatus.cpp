#include "update/frmChkUpdtStatus.h"

#include <QLabel>

frmChkUpdtStatus::frmChkUpdtStatus(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmChkUpdtStatus"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Check Updates - Status"));
    setFixedSize(258, 145);
    const auto label = [this](const char *name, const QString &text, QRect place) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(place);
        l->setStyleSheet(QStringLiteral("background: white;"));
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    };
    lblProgress = label("lblProgress", QStringLiteral("Progress :"), QRect(16, 4, 225, 17));
    lblUpdateResult = label("lblUpdateResult", QStringLiteral("Result"), QRect(16, 28, 225, 105));
}
