/*
 * Builds the support window from the settings and the system details, then reads the typed name
 * and the label texts back to form either a support-page address with a query or a mail address.
 * Request Support first checks that a page is set, then shows a summary and asks before opening
 * the address, and it disables the button on success. Links in the lblEnter paragraph go through
 * openLink. Messages pass through HeldMessages to the context's service or to a fallback that the
 * window owns. Closing emits closedByUser and hands activation back to the main window.
 */
#include "update/frmSupport.h"

#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"

#include "core/MainWindowHost.h"
#include "core/MorvaneState.h"
#include "platform/Settings.h"
#include "platform/WidgetMessageService.h"
#include "update/CheckLogQuery.h"
#include "update/UpdateServer.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QString linkOrNone(const QString &href, const QString &text)
{
    // An empty href shows "(not set)" instead of a link. Otherwise both parts are HTML-escaped, so
    // a value containing "<" or "&" cannot break the label's rich text.
    return href.isEmpty() ? QStringLiteral("(not set)")
                          : QStringLiteral("<a href=\"%1\">%2</a>").arg(href.toHtmlEscaped(), text.toHtmlEscaped());
}
} // namespace

frmSupport::frmSupport(UpdateContext context, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_ctx(std::move(context))
{
    setObjectName(QStringLiteral("frmSupport"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Morvane - Request Support or Report a Problem"));
    HelpKeyFilter::setHelpContext(this, HelpTopic::Support);

    const UpdateServer server = UpdateServer::fromSettings(m_ctx.settings);
    const auto label = [this](const char *name, const QString &text, Qt::Alignment align = Qt::AlignLeft) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(align | Qt::AlignVCenter);
        return l;
    };
    const auto paragraph = [&](const char *name, const QString &text) {
        QLabel *l = label(name, text);
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    };
    auto *picIcon = label("picIcon", {});
    picIcon->setPixmap(m_ctx.mainWindow.windowIcon().pixmap(32, 32));
    picIcon->setFixedSize(32, 32);
    QLabel *lblTitle =
        paragraph("lblTitle", QStringLiteral("Like the  Morvane software application, technical support to resolve "
                                             "any problems is available completely free of charge"));
    QLabel *lblSupport = paragraph(
        "lblSupport", QStringLiteral("If this computer has an active Internet connection, you can submit a request for "
                                     "support, or report a problem you have encountered, directly by entering your "
                                     "Name below and then clicking the Request Support button"));
    // The mail link's href is the word "mail", not the address. openLink recognises it and builds
    // the mail URL from the name and details at the moment of the click.
    lblEnter = paragraph(
        "lblEnter",
        QStringLiteral("Otherwise, from any computer with Internet access, visit the support page %1 and enter your "
                       "name, the Morvane version and the system details shown below, together with details of the "
                       "support you need; or, as a final option, send the same information by e-mail to %2.")
            .arg(linkOrNone(server.supportPage.toString(), server.supportPage.toString()),
                 linkOrNone(server.supportMail.isEmpty() ? QString() : QStringLiteral("mail"), server.supportMail)));
    // Rich text is forced so the anchors render. The flags let the mouse and the keyboard activate
    // links, and activation reaches openLink through linkActivated.
    lblEnter->setTextFormat(Qt::RichText);
    lblEnter->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(lblEnter, &QLabel::linkActivated, this, &frmSupport::openLink);
    // The prompt is the field's real text, not a placeholder, so it goes into the request as the
    // name unless it is replaced. The filter selects it all on focus so that typing replaces it.
    txtName = new QLineEdit(QStringLiteral("Please enter your name"), this);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->setAccessibleName(QStringLiteral("Your Name"));
    txtName->installEventFilter(this);

    // The details are read once, here. Every later request reads them back from the labels, so a
    // change on the link after the window opens is not picked up.
    const SystemDetails d = SystemDetails::forSupport(m_ctx.version, m_ctx.state.link(), m_ctx.settings);
    lblVersValue = label("lblVersValue", d.version);
    lblWindows = label("lblWindows", d.windowsType);
    lblBuildLab = label("lblBuildLab", d.buildLabel);
    lblNCESystem = label("lblNCESystem", d.nceSysType);
    lblNCEVerValue = label("lblNCEVerValue", d.nceVersion);
    lblUSBVerValue = label("lblUSBVerValue", d.usbVersion);
    cmdSupport = new QPushButton(QStringLiteral("Request Support"), this);
    cmdSupport->setObjectName(QStringLiteral("cmdSupport"));
    // Neither button becomes the dialog's default, so Enter in the name field does not press one.
    cmdSupport->setAutoDefault(false);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);
    connect(cmdSupport, &QPushButton::clicked, this, &frmSupport::cmdSupport_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmSupport::cmdClose_Click);

    auto *top = new QHBoxLayout;
    top->addWidget(picIcon, 0, Qt::AlignTop);
    top->addWidget(lblTitle, 1);
    // Four columns: captions in columns 0 and 2 and values in columns 1 and 3, with only the value
    // columns stretching. The first rows span all three value columns; the last two rows use both
    // pairs of columns.
    auto *values = new QGridLayout;
    const auto right = Qt::AlignRight;
    values->addWidget(label("lblName", QStringLiteral("Your Name"), right), 0, 0);
    values->addWidget(txtName, 0, 1, 1, 3);
    values->addWidget(label("lblVersion", QStringLiteral("Version"), right), 1, 0);
    values->addWidget(lblVersValue, 1, 1, 1, 3);
    values->addWidget(label("lblSystem", QStringLiteral("System"), right), 2, 0);
    values->addWidget(lblWindows, 2, 1, 1, 3);
    values->addWidget(label("lblBuild", QStringLiteral("Build"), right), 3, 0);
    values->addWidget(lblBuildLab, 3, 1, 1, 3);
    values->addWidget(label("lblNCEData", QStringLiteral("NCE"), right), 4, 0);
    values->addWidget(lblNCESystem, 4, 1);
    values->addWidget(label("lblNCESoft", QStringLiteral("Software Version"), right), 4, 2);
    values->addWidget(lblNCEVerValue, 4, 3);
    values->addWidget(label("lblUSBSoft", QStringLiteral("USB Interface"), right), 5, 2);
    values->addWidget(lblUSBVerValue, 5, 3);
    values->setColumnStretch(1, 1);
    values->setColumnStretch(3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSupport);
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(lblSupport);
    layout->addWidget(lblEnter);
    layout->addLayout(values);
    layout->addLayout(buttons);
    // The width floor is set before adjustSize, so the wrapped paragraphs lay out at least 413
    // wide, and the fixed size then follows that layout.
    setMinimumWidth(413);
    adjustSize();
    setFixedSize(sizeHint());
    if (owner)
        move(owner->geometry().center() - rect().center());
}

frmSupport::~frmSupport() = default;

MessageService &frmSupport::messages() { return m_held; }

// Prefers the context's message service. Otherwise it creates a WidgetMessageService on first use
// and reuses it for the rest of the window's life.
MessageService &frmSupport::placedMessages()
{
    if (m_ctx.messages)
        return *m_ctx.messages;
    if (!m_ownMessages)
        m_ownMessages = std::make_unique<WidgetMessageService>(this);
    return *m_ownMessages;
}

namespace {
// Rebuilds the details from the label texts, so the summary, the query and the mail all carry
// exactly what the window shows.
SystemDetails shownDetails(const QLabel *version, const QLabel *windows, const QLabel *build, const QLabel *system,
                           const QLabel *nceVersion, const QLabel *usbVersion)
{
    SystemDetails d;
    d.version = version->text();
    d.windowsType = windows->text();
    d.buildLabel = build->text();
    d.nceSysType = system->text();
    d.nceVersion = nceVersion->text();
    d.usbVersion = usbVersion->text();
    return d;
}
} // namespace

QUrl frmSupport::requestAddress() const
{
    QUrl url = UpdateServer::fromSettings(m_ctx.settings).supportPage;
    // An unset or malformed support page gives an empty URL, which cmdSupport_Click reports as no
    // page set.
    if (!url.isValid())
        return {};
    url.setQuery(requestQuery(), QUrl::StrictMode);
    return url;
}

QString frmSupport::requestQuery() const
{
    return BuildSupportQuery(txtName->text(), shownDetails(lblVersValue, lblWindows, lblBuildLab, lblNCESystem,
                                                           lblNCEVerValue, lblUSBVerValue));
}

QUrl frmSupport::mailAddress() const
{
    return SupportMailUrl(
        UpdateServer::fromSettings(m_ctx.settings).supportMail, txtName->text(),
        shownDetails(lblVersValue, lblWindows, lblBuildLab, lblNCESystem, lblNCEVerValue, lblUSBVerValue));
}

void frmSupport::openLink(const QString &link)
{
    // "mail" is the only special link. Any other text is parsed as a URL as it stands, and either
    // an invalid URL or a failed open shows the same box.
    const QUrl url = link == QLatin1String("mail") ? mailAddress() : QUrl(link);
    if (!url.isValid() || !m_ctx.open(url))
        messages().MsgBoxCentre(QStringLiteral("Failed to open ") + url.toDisplayString(),
                                Msg::OKOnly | Msg::Information, QStringLiteral("Support Request"));
}

void frmSupport::cmdSupport_Click()
{
    const QUrl url = requestAddress();
    if (!url.isValid()) {
        messages().MsgBoxCentre(QStringLiteral("No support page is set (Update/Server or Update/SupportPage)"),
                                Msg::OKOnly | Msg::Information, QStringLiteral("Support Request"));
        return;
    }
    // The user sees what leaves this computer before the browser opens.
    const QString summary = SupportSummary(txtName->text(), shownDetails(lblVersValue, lblWindows, lblBuildLab,
                                                                         lblNCESystem, lblNCEVerValue, lblUSBVerValue));
    // The question names only the page's host and the summary; any answer other than Yes stops
    // here.
    if (messages().MsgBoxCentre(QStringLiteral("The support page ") + url.host() +
                                    QStringLiteral(" will be opened in your web browser with these details:\n\n") +
                                    summary + QStringLiteral("\n\nOpen it?"),
                                Msg::YesNo | Msg::Question, QStringLiteral("Support Request")) != Msg::Yes)
        return;
    // After a successful open, the button is disabled so the same request cannot be opened twice
    // from this window.
    if (m_ctx.open(url)) {
        cmdSupport->setEnabled(false);
        return;
    }
    messages().MsgBoxCentre(QStringLiteral("Failed to open 'Dunmere Systems - Support'"),
                            Msg::OKOnly | Msg::Information, QStringLiteral("Support Request"));
}

void frmSupport::cmdClose_Click() { close(); }

void frmSupport::closeEvent(QCloseEvent *event)
{
    // The base handler runs first. Deletion is then deferred until the window's open messages have
    // returned, and only after that is closedByUser emitted and the main window brought forward.
    QDialog::closeEvent(event);
    deleteOnCloseAfterMessages(this);
    emit closedByUser();
    m_ctx.mainWindow.activateWindow();
    m_ctx.mainWindow.raise();
}

bool frmSupport::eventFilter(QObject *watched, QEvent *event)
{
    // Only the name field is filtered; every other event goes to the base filter.
    if (watched == txtName) {
        if (event->type() == QEvent::FocusIn) {
            txtName->setStyleSheet(QStringLiteral("background: white;"));
            // selectAll is queued until the focus event, and any click that caused it, has been
            // handled, so that handling cannot undo the selection.
            QTimer::singleShot(0, txtName, [this] { txtName->selectAll(); });
        } else if (event->type() == QEvent::KeyPress) {
            // A typed "&" goes in as "+"; a pasted one stays.
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->text() == QLatin1String("&")) {
                txtName->insert(QStringLiteral("+"));
                // Returning true swallows the key, so a typed "&" never reaches the field.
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
    // Escape closes the window like the Close button. Other keys may be taken by the main window,
    // and only the keys it does not take reach QDialog.
    if (MainWindowHost::passDialogKey(&m_ctx.mainWindow, event->key()))
        return;
    QDialog::keyPressEvent(event);
}
