// The choice among several command stations that a search found.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;

class frmFoundSystems : public QDialog
{
    Q_OBJECT
public:
    explicit frmFoundSystems(const QStringList &systems, QWidget *parent = nullptr);

    QComboBox *cboFoundSystems() const { return m_combo; }
    QLabel *lblSystemsFound() const { return m_found; }

signals:
    // The entry (1-4) to open, or the choice to go on without a connection.
    void connectChosen(int entry);
    void cancelled();

private:
    QComboBox *m_combo;
    QLabel *m_found;
};
