/*
 * Builds a fixed-size dialog that deletes itself when closed and shows a release title in bold
 * Verdana over a read-only, frameless text area of the release notes, with a Close button at the
 * bottom right. The constructor lays out the widgets, fixes the size once from the layout, then
 * centres the dialog over its owner. detailsText reshapes the notes before they are shown.
 */
#include "update/frmCheckDetails.h"

#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmCheckDetails::frmCheckDetails(const QString &title, const QString &details, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmCheckDetails"));
    // Closing the dialog, by its Close button or otherwise, also deletes it, so a holder of its
    // pointer must not use it after close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Update Details"));
    HelpKeyFilter::setHelpContext(this, HelpTopic::UpdateDetails);
    lblUpdtTitle = new QLabel(title, this);
    lblUpdtTitle->setObjectName(QStringLiteral("lblUpdtTitle"));
    QFont bold(QStringLiteral("Verdana"), 10);
    bold.setBold(true);
    lblUpdtTitle->setFont(bold);
    txtUpdtDetails = new QPlainTextEdit(this);
    txtUpdtDetails->setObjectName(QStringLiteral("txtUpdtDetails"));
    txtUpdtDetails->setAccessibleName(QStringLiteral("Update Details"));
    txtUpdtDetails->setFrameStyle(QFrame::NoFrame);
    txtUpdtDetails->setReadOnly(true);
    txtUpdtDetails->setFont(QFont(QStringLiteral("Verdana"), 9));
    txtUpdtDetails->setPlainText(detailsText(details));
    txtUpdtDetails->setMinimumSize(378, 256);
    cmdQuitDetails = new QPushButton(QStringLiteral("Close"), this);
    cmdQuitDetails->setObjectName(QStringLiteral("cmdQuitDetails"));
    connect(cmdQuitDetails, &QPushButton::clicked, this, &QDialog::close);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdQuitDetails);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblUpdtTitle);
    layout->addWidget(txtUpdtDetails, 1);
    layout->addLayout(buttons);
    adjustSize();
    // adjustSize first lets the layout settle, so the fixed size is what the title, the 378 by 256
    // minimum text area and the button row need; the user cannot resize it.
    setFixedSize(sizeHint());
    // Centring uses rect() and so must come after the size is fixed.
    if (owner)
        move(owner->geometry().center() - rect().center());
}

QString frmCheckDetails::detailsText(const QString &details)
{
    // Splits on LF only and strips one trailing CR, so CRLF notes come out like LF notes: "a\r\nb"
    // gives "a\n\nb\n", and an empty text gives "\n".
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
