// The alert window: reports an emergency stop, a loss of track power and a few operating warnings, and offers
// Resume (end the stop) and Cut Power. Shown modeless over the main window.
#pragma once

#include "core/UserAlert.h"

#include <QDialog>
#include <functional>

class MainMenus;
class MorvaneState;
class QLabel;
class QPushButton;
class ServerControl;

class frmUserAlert : public QDialog, public UserAlert
{
    Q_OBJECT
public:
    frmUserAlert(MorvaneState &state, ServerControl &server, MainMenus &menus, QWidget *owner);

    void ShowUserAlert(const QString &caption, int kind, const QString &subject, const QString &note) override;
    void setResumeVisible(bool visible) override;
    void closeAlert() override;

    QPushButton *cmdUAQuit() const { return m_quit; }
    QPushButton *cmdResume() const { return m_resume; }
    QPushButton *cmdCutPower() const { return m_cutPower; }
    QLabel *lblUASubject() const { return m_subject; }
    QLabel *lblUANote() const { return m_note; }
    bool stopShown() const;

    void cmdUAQuit_Click();
    void cmdResume_Click();
    void cmdCutPower_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void place(QPushButton *button, int leftTwips);
    void backToMain();

    MorvaneState &m_state;
    ServerControl &m_server;
    MainMenus &m_menus;
    QLabel *m_stop;
    QLabel *m_warn;
    QLabel *m_subject;
    QLabel *m_note;
    QPushButton *m_quit;
    QPushButton *m_resume;
    QPushButton *m_cutPower;
};
