/*
 * Builds the memory access window: start and end address boxes, labels for mode, restore file,
 * address and retry count, a 0 to 100 progress bar, and Transfer and Cancel buttons. The window
 * performs no transfer itself. Transfer, Cancel, Escape and the close box are passed on only as
 * the signals transferClicked and cancelClicked. failed() returns the display to its error state
 * and relabels Cancel as Finish.
 */
#include "backup/frmNCEMemory.h"

#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"

#include "backup/HexAddressBox.h"
#include "core/MainWindowHost.h"
#include "platform/SelectOnFocus.h"
#include "platform/Announcer.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

frmNCEMemory::frmNCEMemory(std::function<MessageService &()> messages, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNCEMemory"));
    setWindowTitle(QStringLiteral("NCE Power Pro - Memory Access"));
    HelpKeyFilter::setHelpContext(this, HelpTopic::MemoryAccess);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *grid = new QGridLayout(this);
    m_mode = new QLabel(QStringLiteral("Reading  . . ."), this);
    m_mode->setObjectName(QStringLiteral("lblNCEMemAccess"));
    m_file = new QLabel(QStringLiteral("NCE Restore File"), this);
    m_file->setObjectName(QStringLiteral("lblNCERestoreFile"));
    // The restore file label starts hidden.
    m_file->hide();
    grid->addWidget(m_mode, 0, 0, 1, 2);
    grid->addWidget(m_file, 1, 0, 1, 2);
    // Each address box gets hex address handling from hexaddress::attach, with its own too-long
    // message, and selects its contents when focused.
    auto hexBox = [this, &messages](const char *name, const QString &text, const QString &tooLong) {
        auto *box = new QLineEdit(text, this);
        box->setObjectName(QLatin1String(name));
        hexaddress::attach(box, messages, tooLong);
        SelectOnFocus::install(box);
        return box;
    };
    // The boxes start at 8000 and FFFF.
    m_start = hexBox("txtNCEMemStart", QStringLiteral("8000"),
                     QStringLiteral("Memory Address cannot exceed 2 Bytes (4 Characters)"));
    m_end = hexBox("txtNCEMemEnd", QStringLiteral("FFFF"),
                   QStringLiteral("Memory Address cannot exceed 2 Bytes (4 Characters)  "));
    auto *startLabel = new QLabel(QStringLiteral("Start Address"), this);
    startLabel->setBuddy(m_start);
    grid->addWidget(startLabel, 0, 2);
    grid->addWidget(m_start, 0, 3);
    auto *endLabel = new QLabel(QStringLiteral("End Address"), this);
    endLabel->setBuddy(m_end);
    grid->addWidget(endLabel, 1, 2);
    grid->addWidget(m_end, 1, 3);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("prgNCEMemory"));
    m_progress->setAccessibleName(QStringLiteral("Memory Transfer Progress"));
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    grid->addWidget(m_progress, 2, 0, 1, 4);
    m_address = new QLabel(QStringLiteral("Address : "), this);
    m_address->setObjectName(QStringLiteral("lblNCEMemAddr"));
    // The retry count starts at 0.
    m_retries = new QLabel(QStringLiteral("0"), this);
    m_retries->setObjectName(QStringLiteral("lblNCEMemRetry"));
    grid->addWidget(m_address, 3, 0);
    grid->addWidget(m_retries, 4, 0);
    m_transfer = new QPushButton(QStringLiteral("Transfer"), this);
    m_transfer->setObjectName(QStringLiteral("cmdNCEMemTransfer"));
    m_quit = new QPushButton(QStringLiteral("Cancel"), this);
    m_quit->setObjectName(QStringLiteral("cmdNCEMemQuit"));
    grid->addWidget(m_transfer, 3, 2);
    grid->addWidget(m_quit, 3, 3);
    // The buttons do no work of their own; their clicks are re-emitted as the window's signals.
    connect(m_transfer, &QPushButton::clicked, this, &frmNCEMemory::transferClicked);
    connect(m_quit, &QPushButton::clicked, this, &frmNCEMemory::cancelClicked);
}

void frmNCEMemory::failed()
{
    m_mode->setText(QStringLiteral("Error ! - Transfer Cancelled - Please Try Again"));
    // The error text is also passed to Announcer, not only shown in the label.
    Announcer::say(m_mode, m_mode->text());
    m_address->setText(QStringLiteral("Address :"));
    m_progress->setValue(0);
    // Cancel is relabelled Finish, but it stays connected to cancelClicked.
    m_quit->setText(QStringLiteral("Finish"));
}

// Escape and the close box emit cancelClicked just as Cancel does. QDialog::reject is not called,
// so the window stays open.
void frmNCEMemory::reject() { emit cancelClicked(); }

void frmNCEMemory::keyPressEvent(QKeyEvent *event)
{
    // As in the command window, a key taken by passDialogKey stops here; other keys get the
    // dialog's default handling.
    if (MainWindowHost::passDialogKey(parentWidget(), event->key()))
        return;
    QDialog::keyPressEvent(event);
}
