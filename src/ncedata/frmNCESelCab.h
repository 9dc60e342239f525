// "NCE Cab Range Select": the first and last cab of a PowerPro hand-held backup, at most eight cabs from 01 to
// 63. Each box corrects its text as keys are released and when it is left; Back Up refuses a bad range with a
// message and the corrected box selected; Cancel (or Escape) gives "00" for both.
#pragma once

#include <QDialog>

class MessageService;
class QLineEdit;

class frmNCESelCab : public QDialog
{
    Q_OBJECT
public:
    frmNCESelCab(MessageService &messages, QWidget *parent = nullptr);

    // The answer: two-digit cab numbers, or "00" for both after Cancel.
    QString firstCab() const { return m_first; }
    QString lastCab() const { return m_last; }

    void cmdCabSelOK_Click();
    void cmdCabSelQuit_Click();
    QLineEdit *txtFirstCab() const { return m_txtFirst; }
    QLineEdit *txtLastCab() const { return m_txtLast; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void leave(QLineEdit *box);
    void refuse(QLineEdit *box, const QString &message, const QString &text);

    MessageService &m_messages;
    QLineEdit *m_txtFirst;
    QLineEdit *m_txtLast;
    QString m_first = QStringLiteral("00");
    QString m_last = QStringLiteral("00");
};
