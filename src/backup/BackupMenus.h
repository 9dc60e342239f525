// The NCE menu's consist backup and restore: each checks the connection, takes the command station from the
// link tick, locks the menus, shows the transfer wait window and hands the transfer to the link, whose engines
// carry it to its end and give everything back. A restore reads its file whole and checks that it is a consist
// backup of the connected system before anything is sent.
#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>

class LinkController;
class MorvaneState;
class Settings;
class frmMorvane;

class BackupMenus : public QObject
{
    Q_OBJECT
public:
    BackupMenus(frmMorvane &window, MorvaneState &state, LinkController &link, Settings &settings,
                QObject *parent = nullptr);
    ~BackupMenus() override;

    void mnuNCECnstBack_Click();
    void mnuNCECnstRest_Click();

private:
    enum class Running { None, Backup, Restore };

    bool connectedOrSay(const QString &title);
    bool busy();
    bool busyOrSay(const QString &title);
    void whenGranted(std::function<void()> next);
    void startBackup();
    void confirmRestore();
    void chooseRestoreFile();
    void release();
    void giveBackPolls();
    // Shows the wait window and hands the transfer to the link; start() false: the link could not take it.
    void handOver(Running kind, const std::function<bool()> &start);
    void startFailed();
    void watchEnd();
    void showEntries();

    frmMorvane &m_window;
    MorvaneState &m_ms;
    LinkController &m_link;
    Settings &m_settings;
    Running m_running = Running::None;
    QTimer m_endWatch;
};
