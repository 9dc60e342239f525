#include "backup/frmComboDataSetup.h"

#include "platform/HeldMessages.h"
#include "platform/DesignLayout.h"
#include "platform/HelpKeyFilter.h"
#include "platform/HelpTopics.h"

#include "backup/BackupMenus.h"
#include "platform/FileDialogs.h"
#include "backup/RestoreFile.h"
#include "link/TransferLockout.h"
#include "core/MorvaneState.h"
#include "core/MainWindowHost.h"
#include "link/CommandServer.h"
#include "link/LinkController.h"
#include "link/LinkGrant.h"
#include "platform/CheckedFile.h"
#include "platform/MessageService.h"
#include "platform/Settings.h"
#include "core/CommonTexts.h"

#include <QSignalBlocker>
#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {


QString captionFor(nce::SystemKind systemType)
{
    switch (systemType) {
    case nce::SystemKind::PowerCab:
        return QStringLiteral("Combo Data Restore Setup - Power Cab");
    case nce::SystemKind::SB5:
        return QStringLiteral("Combo Data Restore Setup - Smart Booster");
    case nce::SystemKind::DccTwin:
        return QStringLiteral("Combo Data Restore Setup - DCC Twin");
    default:
        return QStringLiteral("Combo Data Restore Setup - Unsupported System");
    }
}

const QString kRefusal = QStringLiteral("Not a Combo Backup File    \r\nfor Connected NCE System   ");

// A file whose addresses cannot even be read says so with its error number; a readable one of another system
// kind or length is not a combined backup for this station.
QString refusalText(const QByteArray &bytes)
{
    const int error = backup::comboReadError(QString::fromLatin1(bytes));
    return error != 0 ? backup::dataError(error) : kRefusal;
}

} // namespace

frmComboDataSetup::frmComboDataSetup(MainWindowHost &window, MorvaneState &state, Settings &settings,
                                     LinkController &link, BackupMenus &backups)
    : QDialog(&window.widget()), m_window(window), m_ms(state), m_settings(settings), m_link(link), m_backups(backups)
{
    setObjectName(QStringLiteral("frmComboDataSetup"));
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint & ~Qt::WindowContextHelpButtonHint);
    auto *column = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_txtFolder = new QLineEdit(QStringLiteral("Selected Combo Restore Folder"), this);
    m_txtFolder->setObjectName(QStringLiteral("txtRestoreFolder"));
    m_txtFolder->setReadOnly(true);
    m_txtFile = new QLineEdit(QStringLiteral("Selected Combo Restore File"), this);
    m_txtFile->setObjectName(QStringLiteral("txtRestoreFile"));
    m_txtFile->setReadOnly(true);
    for (QLineEdit *box : {m_txtFolder, m_txtFile}) {
        QPalette pal = box->palette();
        pal.setColor(QPalette::Base, pal.color(QPalette::ToolTipBase));
        box->setPalette(pal);
        box->setMinimumWidth(360);
    }
    form->addRow(QStringLiteral("Restore Folder"), m_txtFolder);
    form->addRow(QStringLiteral("Restore File"), m_txtFile);
    column->addLayout(form);
    m_chkAuto = new QCheckBox(QStringLiteral("Auto Restore at Startup"), this);
    m_chkAuto->setObjectName(QStringLiteral("chkAutoLoadCombo"));
    QFont bold = m_chkAuto->font();
    bold.setBold(true);
    m_chkAuto->setFont(bold);
    column->addWidget(m_chkAuto);
    auto *row = new QHBoxLayout;
    auto add = [&](const char *name, const QString &caption, void (frmComboDataSetup::*handler)()) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        row->addWidget(b);
        m_buttons << b;
        return b;
    };
    add("cmdComboCreate", QStringLiteral("Create Restore File"), &frmComboDataSetup::cmdComboCreate_Click)
        ->setDefault(true);
    add("cmdComboSelect", QStringLiteral("Select Restore File"), &frmComboDataSetup::cmdComboSelect_Click);
    add("cmdRestoreNow", QStringLiteral("Restore Now"), &frmComboDataSetup::cmdRestoreNow_Click);
    add("cmdComboSave", QStringLiteral("OK"), &frmComboDataSetup::cmdComboSave_Click);
    column->addLayout(row);
    connect(m_chkAuto, &QCheckBox::toggled, this, &frmComboDataSetup::chkAutoLoadCombo_Click);

    // Form_Load
    m_loading = true;
    setWindowTitle(captionFor(m_ms.link().iSystemType));
    HelpKeyFilter::setHelpContext(this, HelpTopic::ComboData);
    {
        const QSignalBlocker shown(m_chkAuto);
        m_chkAuto->setChecked(m_settings.GetInt(CommonTexts::MainSection, QStringLiteral("ComboLoadAuto"), 0) == 1);
    }
    readSelection();
    m_loading = false;
}

QString frmComboDataSetup::shortText(const QString &text)
{
    return text.size() <= 44 ? text : text.left(6) + QStringLiteral(" .. ") + text.right(41);
}

void frmComboDataSetup::readSelection()
{
    m_folder = m_settings.GetSetting(CommonTexts::MainSection, QStringLiteral("LastComboDir"), m_ms.sItemListDir);
    m_file = m_settings.GetSetting(CommonTexts::MainSection, QStringLiteral("LastComboFile"), m_ms.sItemListDir);
    showSelection();
}

void frmComboDataSetup::showSelection()
{
    m_txtFolder->setText(shortText(m_folder));
    m_txtFolder->setToolTip(m_folder);
    m_txtFile->setText(shortText(m_file));
    // The boxes are as wide as the texts they show, at the user's font.
    for (QLineEdit *box : {m_txtFolder, m_txtFile})
        box->setMinimumWidth(std::max(360, DesignLayout::neededSize(box).width()));
    m_txtFile->setToolTip(m_file);
}

void frmComboDataSetup::setButtons(bool on)
{
    for (QPushButton *b : m_buttons)
        b->setEnabled(on);
}

Msg::Answer frmComboDataSetup::ask(const QString &text, const QString &title)
{
    // Counted as open on this window while it runs: the window is freed only after it has returned.
    const OpenMessages::Hold hold(OpenMessages::of(this));
    return m_window.messages().MsgBoxCentre(text, Msg::Exclamation, title);
}

void frmComboDataSetup::whenGranted(std::function<void()> next)
{
    setCursor(Qt::WaitCursor);
    setButtons(false);
    ::whenGranted(
        m_link, this, m_linkHold,
        [this, next = std::move(next)] {
            unsetCursor();
            setButtons(true);
            next();
        },
        [this] {
            unsetCursor();
            setButtons(true);
            if (m_lockedOut) {
                m_lockedOut = false;
                m_backups.release();
            }
            ask(CommonTexts::StationNotFree, QStringLiteral("Data Access Error"));
        });
}

std::shared_ptr<QMetaObject::Connection>
frmComboDataSetup::whenTransferEnded(std::function<void(frmComboDataSetup &)> ended)
{
    setButtons(false);
    QPointer<frmComboDataSetup> self(this);
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(&m_backups, &BackupMenus::transferEnded, this, [self, once, ended = std::move(ended)] {
        QObject::disconnect(*once);
        if (self)
            ended(*self);
    });
    return once;
}

void frmComboDataSetup::cmdComboCreate_Click()
{
    m_backups.mnuNCEComboBack_Click();
    if (!m_backups.running() && !m_ms.pollGate.grantRequested()) {
        readSelection();
        return;
    }
    // The backup runs (or waits for the station): the selection is read again when it has ended.
    whenTransferEnded([](frmComboDataSetup &form) {
        form.setButtons(true);
        form.readSelection();
    });
    QPointer<frmComboDataSetup> self(this);
    // A backup that was refused before it started ends nothing: the menus coming back say so.
    QTimer::singleShot(0, this, [self] {
        if (self && !self->m_backups.running() && !self->m_ms.pollGate.grantRequested() &&
            self->m_window.itemEnabled(QStringLiteral("mnuNCE"))) {
            self->setButtons(true);
            self->readSelection();
        }
    });
}

void frmComboDataSetup::cmdComboSelect_Click()
{
    whenGranted([this] {
        SaveRequest req;
        req.title = QStringLiteral("Restore NCE System Combo Backup");
        req.initialDir = m_settings.GetSetting(CommonTexts::MainSection, QStringLiteral("LastComboDir"), m_ms.sItemListDir);
        req.filter = QStringLiteral("Combo Data Files (Plain Text) (*.cbk)|*.cbk|Plain Text Files (*.txt)|*.txt|"
                                    "All Files (*.*)|*.*");
        req.defaultExt = QStringLiteral("cbk");
        const QString path = [&] {
            const OpenMessages::Hold open(OpenMessages::of(this));
            return FileDialogs::openPath(*this, req);
        }();
        if (path.isEmpty()) {
            m_linkHold.release();
            return;
        }
        const CheckedRead file = checkedfile::read(path, checkedfile::kComboBackupMax);
        if (!file.ok()) {
            loadError(checkedfile::loadErrorText(file));
            m_linkHold.release();
            return;
        }
        const RestoreFile checked =
            backup::checkRestoreFile(RestoreKind::Combo, QString::fromLatin1(file.bytes), m_ms.link().iSystemType);
        m_linkHold.release();
        if (!checked.ok()) {
            ask(refusalText(file.bytes), QStringLiteral("Incorrect File Format"));
            return;
        }
        m_folder = QFileInfo(path).absolutePath();
        m_file = path;
        m_settings.SaveSetting(CommonTexts::MainSection, QStringLiteral("LastComboDir"), m_folder);
        m_settings.SaveSetting(CommonTexts::MainSection, QStringLiteral("LastComboFile"), m_file);
        m_settings.SaveSetting(CommonTexts::MainSection, QStringLiteral("ComboSystemID"),
                               QString::number(nce::toInt(m_ms.link().iSystemType)));
        showSelection();
    });
}

void frmComboDataSetup::loadError(const QString &text) { ask(text, QStringLiteral("Load Error")); }

void frmComboDataSetup::cmdRestoreNow_Click()
{
    if (!m_ms.link().bConnected || !m_ms.link().bSystemFound || !m_ms.link().bUSBMemAccess || m_backups.running() ||
        m_link.transferBusy() || !m_window.itemEnabled(QStringLiteral("mnuNCE"))) {
        ask(QStringLiteral("NCE Command Station Not Connected  "), QStringLiteral("Connection Error"));
        return;
    }
    transferLockout::lockOut(m_window, m_link);
    m_lockedOut = true;
    // The file restored is the one selected here, whatever the link's start-up chose.
    const QString path = m_file;
    whenGranted([this, path] {
        m_lockedOut = false;
        // The menus' restore carries the link from here: their release gives it back.
        m_backups.takeOverHold(std::move(m_linkHold));
        const CheckedRead file = checkedfile::read(path, checkedfile::kComboBackupMax);
        if (!file.ok()) {
            loadError(checkedfile::loadErrorText(file));
            m_backups.release();
            return;
        }
        const RestoreFile checked =
            backup::checkRestoreFile(RestoreKind::Combo, QString::fromLatin1(file.bytes), m_ms.link().iSystemType);
        if (!checked.ok()) {
            ask(refusalText(file.bytes), QStringLiteral("Incorrect File Format"));
            m_backups.release();
            return;
        }
        const auto once = whenTransferEnded([](frmComboDataSetup &form) {
            // The station's consists and cabs are read again; the menus come back whatever the outcome.
            form.m_backups.reloadAfterRestore();
            form.m_backups.release();
            form.finish();
        });
        if (!m_backups.restoreComboNow(checked.text, checked.start, checked.end) && *once) {
            QObject::disconnect(*once);
            setButtons(true);
            m_backups.release();
        }
    });
}

void frmComboDataSetup::cmdComboSave_Click()
{
    const bool on = m_chkAuto->isChecked();
    m_settings.SaveSetting(CommonTexts::MainSection, QStringLiteral("ComboLoadAuto"), on ? QStringLiteral("1") : QStringLiteral("0"));
    m_window.setItemChecked(QStringLiteral("mnuFileComboData"), on);
    // Takes effect at the next connection; this connection's restore was decided when it was made.
    m_link.setComboAutoLoad(on);
    finish();
    m_window.widget().activateWindow();
}

void frmComboDataSetup::finish()
{
    QDialog::done(QDialog::Accepted);
    freeWhenNoMessage(this);
}

void frmComboDataSetup::reject() { cmdComboSave_Click(); }

void frmComboDataSetup::chkAutoLoadCombo_Click()
{
    if (m_loading || !m_chkAuto->isChecked())
        return;
    if (m_settings.GetInt(CommonTexts::MainSection, QStringLiteral("ComboSystemID"), 0) != nce::toInt(m_ms.link().iSystemType)) {
        ask(kRefusal, QStringLiteral("Incorrect File Format"));
        m_loading = true;
        {
            const QSignalBlocker shown(m_chkAuto);
            m_chkAuto->setChecked(false);
        }
        m_loading = false;
    }
}
