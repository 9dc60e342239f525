#include "update/frmCheckDetails.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

frmCheckDetails::frmCheckDetails(const QString &title, const QString &details, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmCheckDetails"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Update Details"));
    setFixedSize(390, 323);
    lblUpdtTitle = new QLabel(title, this);
    lblUpdtTitle->setObjectName(QStringLiteral("lblUpdtTitle"));
    lblUpdtTitle->setGeometry(8, 4, 296, 17);
    QFont bold(QStringLiteral("Verdana"), 10);
    bold.setBold(true);
    lblUpdtTitle->setFont(bold);
    txtUpdtDetails = new QPlainTextEdit(this);
    txtUpdtDetails->setObjectName(QStringLiteral("txtUpdtDetails"));
    txtUpdtDetails->setGeometry(8, 28, 378, 256);
    txtUpdtDetails->setFrameStyle(QFrame::NoFrame);
    txtUpdtDetails->setReadOnly(true);
    txtUpdtDetails->setFont(QFont(QStringLiteral("Verdana"), 9));
    txtUpdtDetails->setPlainText(detailsText(details));
    cmdQuitDetails = new QPushButton(QStringLiteral("Close"), this);
    cmdQuitDetails->setObjectName(QStringLiteral("cmdQuitDetails"));
    cmdQuitDetails->setGeometry(320, 290, 60, 25);
    connect(cmdQuitDetails, &QPushButton::clicked, this, &QDialog::close);
    if (owner)
        move(owner->geometry().center() - rect().center());
}

QString frmCheckDetails::detailsText(const QString &details)
{
    const QStringList parts = details.split(QLatin1Char('\n'));
    QString text;
    for (int i = 0; i < parts.size(); ++i) {
        QString part = parts.at(i);
        if (part.endsWith(QLatin1Char('\r')))
            part.chop(1);
        text += part + QLatin1Char('\n');
        if (i + 1 < parts.size())
            text += QLatin1Char('\n');
    }
    return text;
}
