// The factory reset's confirmation: the user retypes a random four-character code before the station is told
// to return to its factory settings; then the link is dropped and a new search for the station starts.
#pragma once

#include "ncedata/StationSetupHost.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

class frmNCESysReset : public QDialog
{
    Q_OBJECT
public:
    frmNCESysReset(StationSetupHost &host, const QString &code, SetupDelays delays = {}, QWidget *parent = nullptr);
    ~frmNCESysReset() override;

    const QString &code() const { return m_code; }
    void cmdResetOK_Click();
    void cmdAbort_Click();

public slots:
    void reject() override { cmdAbort_Click(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void leaveCheck();

    StationSetupHost &m_host;
    QString m_code;
    SetupDelays m_delays;
    std::array<QLabel *, 2> m_warn{};
    std::array<QLabel *, 3> m_text{};
    QLabel *m_codeLabel = nullptr;
    QLineEdit *m_confirm = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_abort = nullptr;
    bool m_resetting = false;
};
