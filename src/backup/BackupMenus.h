// The NCE menu's system, consist, hand-held cab and combined backups and restores. Each entry checks the
// connection, takes the command station from the link tick, locks the menus, shows the transfer wait window and
// hands the transfer to the link, whose engines carry it to its end and give everything back. A restore reads
// its file whole and checks that it is a backup of that kind for the connected system before anything is sent.
// The combined restore chosen here, and the automatic one after connecting, run through RestoreComboData, which
// the link's start-up chain calls.
#pragma once

#include "nce/MemoryMap.h"
#include "core/PollGate.h"
#include "link/ConnectionWatch.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <utility>

class LinkController;
class LinkSession;
class MorvaneState;
class Settings;
class MainWindowHost;
class frmComboDataSetup;

class BackupMenus : public QObject
{
    Q_OBJECT
public:
    BackupMenus(MainWindowHost &window, MorvaneState &state, LinkController &link, Settings &settings,
                QObject *parent = nullptr);
    ~BackupMenus() override;

    // The link's start-up chain, which calls RestoreComboData.
    void bind(LinkSession &session);

    // The PowerPro hand-held range {first, last} as two-digit cab numbers; {"00", "00"} when cancelled. The
    // program gives the cab range window; tests answer it.
    using CabRangeAsk = std::function<std::pair<QString, QString>()>;
    void setCabRangeAsk(CabRangeAsk ask) { m_askCabRange = std::move(ask); }

    // File > Combo Data Restore Setup: the setup window, one at a time.
    void mnuFileComboData_Click();
    void mnuNCESystBack_Click();
    void mnuNCECnstBack_Click();
    void mnuNCEHandBack_Click();
    void mnuNCEComboBack_Click();
    void mnuNCESystRest_Click();
    void mnuNCECnstRest_Click();
    void mnuNCEHandRest_Click();
    void mnuNCEComboRest_Click();
    // Checks the combined backup and starts its restore; called by the link for the automatic restore after
    // connecting and for a combined restore chosen in the NCE menu.
    void RestoreComboData(const QString &path);
    // The setup window's Restore Now: the combined text, already checked, restored at once and reported.
    bool restoreComboNow(const QString &text, std::uint32_t start, std::uint32_t end);
    // The transfer lock-out given back (pointer, polls, menus), as after a refused restore.
    void release();
    // After a combined restore: the station's consists and cabs are read again.
    void reloadAfterRestore();
    // A window that took the link for a restore it hands to these menus: release() gives it back.
    void takeOverHold(PollGate::Hold hold) { m_linkHold = std::move(hold); }

    // A transfer started here is running.
    bool running() const { return m_running != Running::None; }
    QString firstNCECab() const { return m_firstCab; }
    QString lastNCECab() const { return m_lastCab; }

signals:
    // A transfer started here has ended, whatever its outcome.
    void transferEnded();

private:
    enum class Kind { System, Consist, Handheld, Combo };
    enum class Running { None, Backup, Restore, ConsistRestore, HandRestore, ComboRestore };

    bool connectedOrSay(const QString &title);
    bool busy();
    bool busyOrSay();
    void whenGranted(std::function<void()> next);
    void backupEntry(Kind kind);
    void startBackup(Kind kind);
    void restoreEntry(Kind kind);
    void confirmRestore(Kind kind);
    void chooseRestoreFile(Kind kind);
    // After the question or the file dialog: false, with the user told and everything given back, when the
    // connection the restore was chosen on is gone.
    bool sameConnection();
    void chooseComboFile();
    void startRestore(Kind kind, const QString &text, std::uint32_t start, std::uint32_t end);
    void comboRestoreOff(bool switchAutoOff);
    bool startComboRestore(const QString &text, std::uint32_t start, std::uint32_t end, bool automatic);
    void giveBackPolls();
    void suspendPolls();
    // Shows the wait window and hands the transfer to the link; start() false: the link could not take it.
    void handOver(Running kind, const QString &caption, const std::function<bool()> &start, bool banner = false);
    void startFailed();
    void watchEnd();
    void ended(Running kind);
    void showEntries();
    nce::SystemKind checkedSystem() const; // the system a file must belong to: 1-3 behind the USB interface, else 8
    QString systemPrefix() const;

    MainWindowHost &m_window;
    MorvaneState &m_ms;
    LinkController &m_link;
    Settings &m_settings;
    CabRangeAsk m_askCabRange;
    Running m_running = Running::None;
    QTimer m_endWatch;
    QString m_firstCab, m_lastCab;
    QString m_scanText; // the banner's own text while it shows the restored file
    QPointer<frmComboDataSetup> m_setup;
    PollGate::Hold m_linkHold; // from the link's grant until a transfer carries it or the entry ends
    ConnectionWatch m_connection; // the connection a restore was chosen on
};
