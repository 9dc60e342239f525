// The support window: shows the program's version, the operating system and the connected NCE system, takes the
// user's name, and on "Request Support" shows what it will send and then opens the maker's support page in the
// browser with these details in the page's address. The window sends nothing itself, and it takes no hold of the
// link: it only reads the link's state, so the cab scans and the NCE menu go on while it is open.
#pragma once

#include "update/UpdateContext.h"

#include "platform/HeldMessages.h"

#include <QDialog>
#include <memory>

class MessageService;
class QLabel;
class QLineEdit;
class QPushButton;

class frmSupport : public QDialog
{
    Q_OBJECT
public:
    frmSupport(UpdateContext context, QWidget *owner);
    ~frmSupport() override;

    // The address the request opens: the support page with the details of the window in its query.
    QUrl requestAddress() const;
    // The query of that address as sent: the typed name and the details shown, each encoded.
    QString requestQuery() const;
    // A mail to the support address with the same details; empty when no address is set.
    QUrl mailAddress() const;
    void cmdSupport_Click();
    void cmdClose_Click();

    QLineEdit *txtName;
    QLabel *lblVersValue, *lblWindows, *lblBuildLab, *lblNCESystem, *lblNCEVerValue, *lblUSBVerValue, *lblEnter;
    QPushButton *cmdSupport, *cmdClose;

signals:
    // The window has closed: the opener gives back what it took.
    void closedByUser();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The window's messages: each counts as open on the window while it runs (the window is freed only after).
    MessageService &messages();
    MessageService &placedMessages();
    void openLink(const QString &link);

    UpdateContext m_ctx;
    std::unique_ptr<MessageService> m_ownMessages;
    HeldMessages m_held{this, [this]() -> MessageService & { return placedMessages(); }};
};
