#include "backup/frmNCEWatch.h"

#include <utility>

#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"

#include "backup/HexAddressBox.h"
#include "core/Pictures.h"
#include "core/MainWindowHost.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

frmNCEWatch::frmNCEWatch(std::function<MessageService &()> messages, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNCEWatch"));
    setWindowTitle(QStringLiteral("NCE Command Station Memory Watch"));
    HelpKeyFilter::setHelpContext(this, HelpTopic::MemoryWatch);
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint) & ~Qt::WindowCloseButtonHint &
                   ~Qt::WindowContextHelpButtonHint);
    auto *grid = new QGridLayout(this);
    m_view =
        new QPlainTextEdit(QStringLiteral("Enter Start Address and select Number of Bytes to \nDisplay ...\n"), this);
    m_view->setObjectName(QStringLiteral("txtNCEMemView"));
    m_view->setAccessibleName(QStringLiteral("Memory Contents"));
    m_view->setReadOnly(true);
    m_view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_view->setMinimumSize(520, 260);
    grid->addWidget(m_view, 0, 0, 1, 6);

    auto *startLabel = new QLabel(QStringLiteral("Start Address"), this);
    grid->addWidget(startLabel, 1, 0);
    m_start = new QLineEdit(QStringLiteral("8000"), this);
    m_start->setObjectName(QStringLiteral("txtNCEViewStart"));
    startLabel->setBuddy(m_start);
    hexaddress::attach(m_start, std::move(messages),
                       QStringLiteral("Memory Address cannot exceed 2 Bytes (4 Characters)"));
    grid->addWidget(m_start, 1, 1);
    auto *bytesLabel = new QLabel(QStringLiteral("Bytes"), this);
    grid->addWidget(bytesLabel, 1, 2);
    m_bytes = new QComboBox(this);
    m_bytes->setObjectName(QStringLiteral("cboNCEViewBytes"));
    bytesLabel->setBuddy(m_bytes);
    for (int n = 32; n <= 256; n += 32)
        m_bytes->addItem(QString::number(n));
    grid->addWidget(m_bytes, 1, 3);

    const char *names[] = {"imgNCEViewRed", "imgNCEViewYel", "imgNCEViewGrn"};
    const char *pictures[] = {"imgUSBRed", "imgUSBYel", "imgUSBGrn"};
    const char *meanings[] = {"Not Reading", "Reading", "Pass Complete"};
    auto *lamps = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        m_lamps[i] = new QLabel(this);
        m_lamps[i]->setObjectName(QLatin1String(names[i]));
        m_lamps[i]->setPixmap(Pictures::pixmap(QLatin1String(pictures[i]), 16));
        m_lamps[i]->setAccessibleName(QLatin1String(meanings[i]));
        lamps->addWidget(m_lamps[i]);
    }
    grid->addLayout(lamps, 1, 4);

    auto *buttons = new QHBoxLayout;
    m_show = new QPushButton(QStringLiteral("Display"), this);
    m_show->setObjectName(QStringLiteral("cmdNCEViewShow"));
    m_quit = new QPushButton(QStringLiteral("Exit"), this);
    m_quit->setObjectName(QStringLiteral("cmdNCEViewQuit"));
    m_pauseWait = new QLabel(QStringLiteral("Wait for Read Operation to Complete"), this);
    m_pauseWait->setObjectName(QStringLiteral("lblPauseWait"));
    m_pauseWait->hide();
    buttons->addWidget(m_show);
    buttons->addWidget(m_quit);
    buttons->addWidget(m_pauseWait);
    grid->addLayout(buttons, 2, 0, 1, 6);
    connect(m_show, &QPushButton::clicked, this, [this] {
        if (m_show->text() == QLatin1String("Pause"))
            emit pauseClicked();
        else
            emit displayClicked();
    });
    connect(m_quit, &QPushButton::clicked, this, &frmNCEWatch::exitClicked);
    showLamp(Lamp::Red);
}

void frmNCEWatch::showLamp(Lamp lamp)
{
    m_lamp = lamp;
    for (int i = 0; i < 3; ++i)
        m_lamps[i]->setVisible(i == static_cast<int>(lamp));
}

void frmNCEWatch::setMemoryText(const QString &text) { m_view->setPlainText(text); }

void frmNCEWatch::paused()
{
    setPauseWait(false);
    setRunning(false);
}

void frmNCEWatch::setRunning(bool running)
{
    m_show->setText(running ? QStringLiteral("Pause") : QStringLiteral("Display"));
    m_quit->setEnabled(!running);
}

void frmNCEWatch::setPauseWait(bool waiting)
{
    m_show->setVisible(!waiting);
    m_quit->setVisible(!waiting);
    m_pauseWait->setVisible(waiting);
    if (waiting)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

QString frmNCEWatch::startText() const { return m_start->text(); }

void frmNCEWatch::setStartText(const QString &text) { m_start->setText(text); }

void frmNCEWatch::refuseStart(const QString &message, const QString &reset)
{
    hexaddress::refuse(m_start, message, reset);
}

int frmNCEWatch::byteCount() const { return 32 * (m_bytes->currentIndex() + 1); }

void frmNCEWatch::reject()
{
    // Escape and the window manager's close act as Exit while Exit is available.
    if (m_quit->isEnabled() && m_quit->isVisible())
        emit exitClicked();
}

void frmNCEWatch::keyPressEvent(QKeyEvent *event)
{
    if (MainWindowHost::passDialogKey(parentWidget(), event->key()))
        return;
    QDialog::keyPressEvent(event);
}
