// "Combo Data Restore Setup": creates a combined backup of the connected PowerCab, SB5 or DCC Twin, selects the
// backup to restore, restores it at once, and switches the automatic restore after connecting on or off. The
// settings of section Main carry the choice from one run of the program to the next.
#pragma once

#include "core/PollGate.h"
#include "platform/MessageService.h"

#include <QDialog>

#include <functional>
#include <memory>

class BackupMenus;
class LinkController;
class MorvaneState;
class QCheckBox;
class QLineEdit;
class QPushButton;
class Settings;
class MainWindowHost;

class frmComboDataSetup : public QDialog
{
    Q_OBJECT
public:
    frmComboDataSetup(MainWindowHost &window, MorvaneState &state, Settings &settings, LinkController &link,
                      BackupMenus &backups);

    void cmdComboCreate_Click();
    void cmdComboSelect_Click();
    void cmdRestoreNow_Click();
    void cmdComboSave_Click();
    void chkAutoLoadCombo_Click();

    QString selectedFile() const { return m_file; }
    QCheckBox *chkAutoLoadCombo() const { return m_chkAuto; }

    // Up to 44 characters whole, else the beginning and the end.
    static QString shortText(const QString &text);

protected:
    void reject() override; // Esc acts as OK

private:
    void showSelection();
    void readSelection();
    void setButtons(bool on);
    // The buttons go off until the backup menus' transfer has ended; `ended` then runs once, unless the window is
    // gone. Disconnecting the connection returned drops it, for a transfer that did not start.
    std::shared_ptr<QMetaObject::Connection> whenTransferEnded(std::function<void(frmComboDataSetup &)> ended);
    Msg::Answer ask(const QString &text, const QString &title);
    void whenGranted(std::function<void()> next);
    void refuse();
    void loadError(const QString &text);
    void finish();

    MainWindowHost &m_window;
    MorvaneState &m_ms;
    Settings &m_settings;
    LinkController &m_link;
    BackupMenus &m_backups;
    QLineEdit *m_txtFolder;
    QLineEdit *m_txtFile;
    QCheckBox *m_chkAuto;
    QList<QPushButton *> m_buttons;
    QString m_folder, m_file;
    bool m_loading = false;
    bool m_lockedOut = false;  // Restore Now took the menus and waits for the station
    PollGate::Hold m_linkHold; // from the grant until the file is chosen and checked
};
