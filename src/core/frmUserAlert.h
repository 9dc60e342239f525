// The alert window: a thin view of the alert's state (UserAlertModel). It draws the warning or stop symbol,
// subject, note and the OK, Resume and Cut Power buttons where the model says, and hands clicks and keys back.
#pragma once

#include <QDialog>

class DesignLayout;
class QLabel;
class QPushButton;
class UserAlertModel;

class frmUserAlert : public QDialog
{
    Q_OBJECT
public:
    frmUserAlert(UserAlertModel &model, QWidget *owner);

    QPushButton *cmdUAQuit() const { return m_quit; }
    QPushButton *cmdResume() const { return m_resume; }
    QPushButton *cmdCutPower() const { return m_cutPower; }
    QLabel *lblUASubject() const { return m_subject; }
    QLabel *lblUANote() const { return m_note; }
    bool stopShown() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void place(QPushButton *button, int leftTwips);

    UserAlertModel &m_model;
    QLabel *m_stop;
    QLabel *m_warn;
    QLabel *m_power;
    QLabel *m_powerSymbol;
    QLabel *m_subject;
    QLabel *m_note;
    QPushButton *m_quit;
    QPushButton *m_resume;
    QPushButton *m_cutPower;
    DesignLayout *m_layout;
};
