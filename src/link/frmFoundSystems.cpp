#include "link/frmFoundSystems.h"

#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmFoundSystems::frmFoundSystems(const QStringList &systems, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle(QStringLiteral("Multiple NCE System Connections Available"));
    HelpKeyFilter::setHelpContext(this, HelpTopic::FoundSystems);
    auto *layout = new QVBoxLayout(this);
    static const char *const words[] = {"Two", "Three", "Four"};
    const qsizetype n = systems.size();
    m_found = new QLabel(QStringLiteral("Connections to %1 NCE Systems Identified")
                             .arg(n >= 2 && n <= 4 ? QLatin1String(words[n - 2]) : QLatin1String("Many")),
                         this);
    QFont bold = m_found->font();
    bold.setBold(true);
    m_found->setFont(bold);
    layout->addWidget(m_found);
    auto *hint = new QLabel(QStringLiteral("Select the required NCE System from the drop-down list below then click "
                                           "Connect  -  or click Cancel to continue without any connection"),
                            this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    m_combo = new QComboBox(this);
    m_combo->addItems(systems);
    m_combo->setAccessibleName(QStringLiteral("NCE System"));
    m_combo->setCurrentIndex(0);
    layout->addWidget(m_combo);
    auto *buttons = new QHBoxLayout;
    auto *connectButton = new QPushButton(QStringLiteral("Connect"), this);
    auto *cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    connectButton->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(connectButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    connect(connectButton, &QPushButton::clicked, this, [this] {
        emit connectChosen(m_combo->currentIndex() + 1);
        accept();
    });
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        emit cancelled();
        reject();
    });
}
