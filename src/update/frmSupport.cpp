#include "update/frmSupport.h"

#include "core/MainWindowHost.h"
#include "core/MorvaneState.h"
#include "platform/Settings.h"
#include "platform/WidgetMessageService.h"
#include "update/CheckLogQuery.h"
#include "update/UpdateServer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace std::chrono_literals;

namespace {
QRect tw(int left, int top, int width, int height) { return QRect(left / 15, top / 15, width / 15, height / 15); }
} // namespace

frmSupport::frmSupport(UpdateContext context, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_ctx(std::move(context))
{
    setObjectName(QStringLiteral("frmSupport"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Morvane - Request Support or Report a Problem"));
    setFixedSize(413, 435);

    const UpdateServer server = UpdateServer::fromSettings(m_ctx.settings);
    const auto label = [this](const char *name, const QString &text, QRect place, Qt::Alignment align = Qt::AlignLeft) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(place);
        l->setAlignment(align | Qt::AlignTop);
        l->setWordWrap(true);
        return l;
    };
    auto *picIcon = label("picIcon", {}, tw(360, 240, 480, 480));
    picIcon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    label("lblTitle",
          QStringLiteral("Like the  Morvane software application, technical support to resolve any problems is "
                         "available completely free of charge"),
          tw(1260, 240, 4290, 900));
    label("lblSupport",
          QStringLiteral("If this computer has an active Internet connection, you can submit a request for support, or "
                         "report a problem you have encountered, directly by entering your Name below and then "
                         "clicking the Request Support button"),
          tw(360, 1290, 5490, 720));
    const QString page = server.supportPage.isValid() ? server.supportPage.toString() : QStringLiteral("(not set)");
    lblEnter = label("lblEnter",
                     QStringLiteral("Otherwise, from any computer with Internet access, visit the support page %1 and "
                                    "enter your name, the Morvane version and the system details shown below, "
                                    "together with details of the support you need; or, as a final option, send "
                                    "the same information by e-mail to the support address given on that page.")
                         .arg(page),
                     tw(360, 2100, 5490, 1290));
    label("lblName", QStringLiteral("Your Name"), tw(360, 3630, 900, 255), Qt::AlignRight);
    txtName = new QLineEdit(QStringLiteral("Please enter your name"), this);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->setGeometry(tw(1440, 3600, 4290, 285));
    txtName->installEventFilter(this);
    label("lblVersion", QStringLiteral("Version"), tw(540, 4080, 720, 255), Qt::AlignRight);
    label("lblSystem", QStringLiteral("System"), tw(540, 4620, 720, 255), Qt::AlignRight);
    label("lblBuild", QStringLiteral("Build"), tw(540, 4890, 720, 255), Qt::AlignRight);
    label("lblNCEData", QStringLiteral("NCE"), tw(540, 5190, 720, 255), Qt::AlignRight);
    label("lblNCESoft", QStringLiteral("Software Version"), tw(3210, 5190, 1200, 255), Qt::AlignRight);
    label("lblUSBSoft", QStringLiteral("USB Interface"), tw(3210, 5460, 1200, 255), Qt::AlignRight);
    cmdSupport = new QPushButton(QStringLiteral("Request Support"), this);
    cmdSupport->setObjectName(QStringLiteral("cmdSupport"));
    cmdSupport->setGeometry(tw(1620, 5940, 1695, 375));
    cmdSupport->setAutoDefault(false);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setGeometry(tw(3840, 5940, 1695, 375));
    cmdClose->setAutoDefault(false);
    connect(cmdSupport, &QPushButton::clicked, this, &frmSupport::cmdSupport_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmSupport::cmdClose_Click);
    if (owner)
        move(owner->geometry().center() - rect().center());

    // Loading: the link's polls pause first, then the details are read.
    if (m_ctx.state.link().bConnected) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_hold = m_ctx.state.pollGate.waitForGrant(m_ctx.timings.linkGrant);
        QApplication::restoreOverrideCursor();
    }
    const SystemDetails d = SystemDetails::forSupport(m_ctx.version, m_ctx.state.link(), m_ctx.settings);
    lblVersValue = label("lblVersValue", d.version, tw(1500, 4080, 1080, 255));
    lblWindows = label("lblWindows", d.windowsType, tw(1500, 4620, 4200, 255));
    lblBuildLab = label("lblBuildLab", d.buildLabel, tw(1500, 4890, 4200, 255));
    lblNCESystem = label("lblNCESystem", d.nceSysType, tw(1500, 5190, 1440, 255));
    lblNCEVerValue = label("lblNCEVerValue", d.nceVersion, tw(4620, 5190, 960, 255));
    lblUSBVerValue = label("lblUSBVerValue", d.usbVersion, tw(4620, 5460, 960, 255));
}

frmSupport::~frmSupport() = default;

MessageService &frmSupport::messages()
{
    if (m_ctx.messages)
        return *m_ctx.messages;
    if (!m_ownMessages)
        m_ownMessages = std::make_unique<WidgetMessageService>(this);
    return *m_ownMessages;
}

QUrl frmSupport::requestAddress() const
{
    QUrl url = UpdateServer::fromSettings(m_ctx.settings).supportPage;
    if (!url.isValid())
        return {};
    url.setQuery(requestQuery(), QUrl::StrictMode);
    return url;
}

QString frmSupport::requestQuery() const
{
    SystemDetails d;
    d.version = lblVersValue->text();
    d.windowsType = lblWindows->text();
    d.buildLabel = lblBuildLab->text();
    d.nceSysType = lblNCESystem->text();
    d.nceVersion = lblNCEVerValue->text();
    d.usbVersion = lblUSBVerValue->text();
    return BuildSupportQuery(txtName->text(), d);
}

void frmSupport::cmdSupport_Click()
{
    const QUrl url = requestAddress();
    const auto open = m_ctx.openUrl ? m_ctx.openUrl : [](const QUrl &u) { return QDesktopServices::openUrl(u); };
    if (url.isValid() && open(url)) {
        cmdSupport->setEnabled(false);
        return;
    }
    messages().MsgBoxCentre(QStringLiteral("Failed to open 'Dunmere Systems - Support'"),
                            Msg::OKOnly | Msg::Information, QStringLiteral("Support Request"));
}

void frmSupport::cmdClose_Click()
{
    m_hold.release();
    m_closing = true;
    close();
}

void frmSupport::closeEvent(QCloseEvent *event)
{
    if (!m_closing) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
    emit closedByUser();
    m_ctx.mainWindow.activateWindow();
    m_ctx.mainWindow.raise();
}

bool frmSupport::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtName) {
        if (event->type() == QEvent::FocusIn) {
            txtName->setStyleSheet(QStringLiteral("background: white;"));
            QTimer::singleShot(0, txtName, [this] { txtName->selectAll(); });
        } else if (event->type() == QEvent::KeyPress) {
            // A typed "&" goes in as "+"; a pasted one stays.
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->text() == QLatin1String("&")) {
                txtName->insert(QStringLiteral("+"));
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmSupport::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        cmdClose_Click();
        return;
    }
    if (MainWindowHost::passDialogKey(&m_ctx.mainWindow, event->key()))
        return;
    QDialog::keyPressEvent(event);
}
