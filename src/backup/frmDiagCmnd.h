// "Diagnostics - Command Log": what passes through the command queue, as the Activity list (every command
// written into the queue and taken out of it) or the Queue list (the command last written into each slot). The
// lists fill whether the window shows or not; Close only hides it, and Save writes the list shown to a file.
#pragma once

#include <QDialog>

class CommandLog;
class MessageService;
class QListWidget;
class QRadioButton;
class Settings;
class MorvaneState;

class frmDiagCmnd : public QDialog
{
    Q_OBJECT
public:
    frmDiagCmnd(CommandLog &log, MorvaneState &state, Settings &settings, MessageService &messages,
                QWidget *parent = nullptr);

    void cmdSave_Click();
    QListWidget *lstCmndLog() const { return m_activity; }
    QListWidget *lstCmndQueue() const { return m_queue; }
    QRadioButton *optList(int index) const { return index == 0 ? m_optActivity : m_optQueue; }

protected:
    void reject() override; // Escape hides, as Close does

private:
    void showList(int index);

    CommandLog &m_log;
    MorvaneState &m_ms;
    Settings &m_settings;
    MessageService &m_messages;
    QListWidget *m_activity;
    QListWidget *m_queue;
    QRadioButton *m_optActivity;
    QRadioButton *m_optQueue;
};
