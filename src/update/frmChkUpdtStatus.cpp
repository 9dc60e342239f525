/*
 * Builds the status window: two white labels, aligned top-left and stacked vertically, with the
 * result label taking any spare height. The window deletes itself on close, which nulls any
 * QPointer held to it.
 */
#include "update/frmChkUpdtStatus.h"

#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"

#include <QLabel>
#include <QVBoxLayout>

frmChkUpdtStatus::frmChkUpdtStatus(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmChkUpdtStatus"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Check Updates - Status"));
    HelpKeyFilter::setHelpContext(this, HelpTopic::CheckUpdate);
    const auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setStyleSheet(QStringLiteral("background: white;"));
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    };
    lblProgress = label("lblProgress", QStringLiteral("Progress :"));
    lblUpdateResult = label("lblUpdateResult", QStringLiteral("Result"));
    lblUpdateResult->setMinimumSize(225, 105);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblProgress);
    layout->addWidget(lblUpdateResult, 1);
    adjustSize();
    // expandedTo takes the larger value of each side. For example, a hint of 240×160 gives a fixed
    // size of 258×160.
    setFixedSize(sizeHint().expandedTo(QSize(258, 145)));
}
