// The small window shown while a command-station memory transfer runs: it asks the user to wait and not to
// touch the hand-held cabs and shows how much of the transfer is done. It has no buttons and cannot be closed
// by the user; the starter loads it, the transfer's end or failure unloads it. While it is loaded its owner
// shows the busy pointer.
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

class frmWaitNCEData : public QDialog
{
    Q_OBJECT
public:
    // Loads the window over owner (or takes the one already loaded there) from its design, with the caption,
    // the bar at 0 and, for the automatic restore at connect time, the banner; shows it without being modal.
    static frmWaitNCEData *load(QWidget &owner, const QString &caption, bool autoRestore = false);
    static frmWaitNCEData *find(QWidget &owner);
    // Hides and unloads the window of owner, if any; the owner's pointer goes back to the default, whoever set
    // it meanwhile.
    static void unload(QWidget &owner);

    void setProgress(double percent);
    QProgressBar *prgWaitNCEData() const { return m_progress; }
    QLabel *lblAutoSysLoad() const { return m_autoSysLoad; }

public slots:
    void reject() override {} // Escape does not close it

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    explicit frmWaitNCEData(QWidget &owner);
    void design(bool autoRestore);
    void fitCaption();

    QProgressBar *m_progress;
    QLabel *m_autoSysLoad;
    int m_designHeight = 0;
};
