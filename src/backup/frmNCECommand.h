// "NCE Power Pro - USB Interface Command": one command typed as hex digits, checked and handed to the command
// server, and every reply the server raises while the window is open: the whole record and a running list of
// the reply data.
#pragma once

#include <QDialog>

class MessageService;
class QCheckBox;
class QListWidget;
class QLineEdit;
class QPlainTextEdit;

class frmNCECommand : public QDialog
{
    Q_OBJECT
public:
    frmNCECommand(MessageService &messages, QWidget *parent = nullptr);

    QPlainTextEdit *txtBinCmnd() const { return m_entry; }
    QLineEdit *txtResponse() const { return m_response; }
    QListWidget *lstResponse() const { return m_list; }
    QCheckBox *chkHold() const { return m_hold; }

    void cmdSend_Click();
    void cmdExit_Click();
    // A reply record of the server (64 hex digits).
    void showReply(const QString &record);
    // What the server accepted: the echo "chars (HEX)".
    void showSent(const QByteArray &bytes);

signals:
    // A checked command to hand to the server.
    void sendCommand(const QByteArray &bytes);
    void closed();

protected:
    void reject() override; // Escape and the close box act as Cancel
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tooLongLater();

    MessageService &m_messages;
    bool m_tooLongPending = false;
    // The last command entered, its bytes as they go out (an odd last digit stands as a byte of its own); the box
    // shows it again whenever it is entered. Empty until a command has been entered.
    QString m_cmndHex;
    void takeEntry();
    QPlainTextEdit *m_entry;
    QLineEdit *m_response;
    QListWidget *m_list;
    QCheckBox *m_hold;
};
