// "NCE Cab Range Select": the first and last cab of a PowerPro hand-held backup, at most eight cabs from 01 to
// 63. Back Up accepts a valid range; Cancel (or closing the window) gives "00" for both.
#pragma once

#include <QDialog>

class MessageService;
class QLineEdit;

class frmNCESelCab : public QDialog
{
    Q_OBJECT
public:
    frmNCESelCab(MessageService &messages, QWidget *parent = nullptr);

    QString firstCab() const { return m_first; }
    QString lastCab() const { return m_last; }

    void cmdBackUp_Click();
    void cmdCancel_Click();
    QLineEdit *txtFirstCab() const { return m_txtFirst; }
    QLineEdit *txtLastCab() const { return m_txtLast; }

protected:
    void reject() override;

private:
    MessageService &m_messages;
    QLineEdit *m_txtFirst;
    QLineEdit *m_txtLast;
    QString m_first = QStringLiteral("00");
    QString m_last = QStringLiteral("00");
};
