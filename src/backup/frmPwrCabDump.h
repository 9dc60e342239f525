// "Power Cab / SB5 Full Memory Dump": reads the chosen 256-byte pages 00-14 of a PowerCab or SB5 through the USB
// interface's memory pointer, four bytes a command, and saves them as 16-byte backup lines. Each command waits
// for its own reply, bounded; the page choice is remembered.
#pragma once

#include "core/PollGate.h"
#include "link/MemoryTurn.h"
#include "platform/HeldMessages.h"

#include <QDialog>
#include <QTimer>

#include <array>
#include <chrono>

class LinkController;
class MorvaneState;
class QCheckBox;
class Settings;
class MainWindowHost;
namespace nce {
class ReplyRecord;
}

class frmPwrCabDump : public QDialog
{
    Q_OBJECT
public:
    frmPwrCabDump(MainWindowHost &window, MorvaneState &state, Settings &settings, LinkController &link);

    QCheckBox *chkPageSel(int page) const { return m_pages[static_cast<size_t>(page)]; }
    void cmdPageReadOK_Click();
    void cmdPageReadQuit_Click();
    bool reading() const { return m_reading; }

    // How long one reply may take before the dump gives up.
    static inline std::chrono::milliseconds replyWait{5000};

private:
    void readPages();
    void sendNext();
    void onReply(const nce::ReplyRecord &reply, quint32 id);
    void fail(const QString &text);
    void save();
    void cleanUp();
    // The main window's messages, each counted as open on this window while it runs.
    MessageService &dumpMessages() { return m_held; }

    MainWindowHost &m_window;
    MorvaneState &m_ms;
    Settings &m_settings;
    LinkController &m_link;
    std::array<QCheckBox *, 15> m_pages{};
    QTimer m_replyTimer;
    bool m_reading = false;
    quint32 m_pendingId = 0;
    int m_pageIndex = -1; // the page being read
    int m_read = 0;       // 4-byte reads of the page done
    QString m_line, m_text;
    int m_bytesRead = 0, m_total = 0;
    PollGate::Hold m_linkHold; // while the pages are read
    MemoryTurn m_turn;         // the same
    HeldMessages m_held;
};
