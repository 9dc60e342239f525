// The window that shows a search or an opening started from the NCE menu while it runs.
#pragma once

#include <QDialog>

class QLabel;

class frmWaitSysScan : public QDialog
{
    Q_OBJECT
public:
    explicit frmWaitSysScan(QWidget *parent = nullptr);

    QLabel *lblWaitSearch() const { return m_wait; }
    QLabel *lblConnect() const { return m_connect; }

private:
    QLabel *m_wait;
    QLabel *m_connect;
};
