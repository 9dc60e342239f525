// "NCE Power Pro - Memory Access": the start and end address of a raw memory backup or restore of any range,
// with the transfer's progress, the address being transferred and the number of retries. The engines drive the
// progress; the window validates the range and starts the transfer.
#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class MessageService;
class QLineEdit;
class QProgressBar;
class QPushButton;

class frmNCEMemory : public QDialog
{
    Q_OBJECT
public:
    // The address boxes' messages go through the service `messages` gives at the time.
    explicit frmNCEMemory(std::function<MessageService &()> messages, QWidget *parent = nullptr);

    QLabel *lblNCEMemAccess() const { return m_mode; }
    QLabel *lblNCERestoreFile() const { return m_file; }
    QLineEdit *txtNCEMemStart() const { return m_start; }
    QLineEdit *txtNCEMemEnd() const { return m_end; }
    QProgressBar *prgNCEMemory() const { return m_progress; }
    QLabel *lblNCEMemAddr() const { return m_address; }
    QLabel *lblNCEMemRetry() const { return m_retries; }
    QPushButton *cmdNCEMemTransfer() const { return m_transfer; }
    QPushButton *cmdNCEMemQuit() const { return m_quit; }

    // A failed transfer: the error caption, "Finish".
    void failed();

signals:
    void transferClicked();
    void cancelClicked();

protected:
    void reject() override; // Escape and the close box act as Cancel
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_mode;
    QLabel *m_file;
    QLineEdit *m_start;
    QLineEdit *m_end;
    QProgressBar *m_progress;
    QLabel *m_address;
    QLabel *m_retries;
    QPushButton *m_transfer;
    QPushButton *m_quit;
};
