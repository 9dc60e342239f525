// The one programming track of the program and the program/verify reply handshake. A run of a CV editor
// (program or read/verify, on either track) holds it from Confirm to its end: one run at a time, so that the
// server's program/verify answers always have one reader. Each command goes straight to the server, without
// holding the caller's thread while the server takes it, and its answer is matched by the id the server gave
// it; the tag of its descriptor is still checked. Every wait has a deadline; a lost connection fails the wait
// at once. Whoever holds the run gives everything back with endRun().
#pragma once

#include "cveditor/ProgTrackLink.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <vector>

class LinkScheduler;

// The judged answer to one command of a run.
struct ProgReply {
    bool ack = false;  // '!' from the station
    bool fail = false; // not acknowledged, or another tag than the one awaited
    quint8 value = 0;  // the value read, 0 for a write or a failed answer
    quint8 tag = 0;
    bool timedOut = false; // no answer within the deadline, or the link went down meanwhile
};

// How long an answer may take: above the server's own limits (4 s, 24 s for a read, 8 s for entering or leaving
// behind the USB interface), so that the server's short answer normally comes first.
struct ProgTrackDeadlines {
    std::chrono::milliseconds reply{10000};
    std::chrono::milliseconds read{30000};
    std::chrono::milliseconds usbTrack{14000};
};

class ProgTrack : public QObject
{
    Q_OBJECT
public:
    using ReplyFn = std::function<void(const ProgReply &)>;

    using Deadlines = ProgTrackDeadlines;

    ProgTrack(ProgTrackLink &link, LinkScheduler &scheduler, ProgTrackDeadlines deadlines = ProgTrackDeadlines(),
              QObject *parent = nullptr);
    ~ProgTrack() override;

    ProgTrackLink &link() { return m_link; }
    LinkScheduler &scheduler() { return m_sched; }
    ProgTrackLink::Connection connection() const { return m_link.connection(); }

    // Starts a run of the item numbered `itemNumber` (its list index + 1): 0 when the link is being asked for
    // (`granted` follows), else the number of the item whose run holds the track (nothing is asked).
    int beginRun(int itemNumber, std::function<void(bool granted)> granted);
    // Ends the run of `itemNumber`: the server leaves program/verify mode, the link is given back, the track
    // is free. Nothing happens for an item that does not hold the run.
    void endRun(int itemNumber);
    // The item number of the run holding the track, 0 when free (iProgTrackItem).
    int holder() const { return m_holder; }
    bool granted() const { return m_granted; }

    // Sends one command of the run and waits for its answer; false when the link refused it at once or another
    // command's answer is still awaited (nothing is then called back). A refusal that comes later from the
    // server is called back as a failed answer.
    bool send(const QByteArray &command, ReplyFn onReply);
    bool waiting() const { return m_waitId != 0 || m_sending; }
    // Answers that came for no command being awaited (late, after a deadline, or for another run).
    int staleReplies() const { return m_stale; }

    // A program or read/verify dialog has confirmed a run and is still open (bProgActive, bVrfyActive).
    bool progActive() const { return m_progActive; }
    bool vrfyActive() const { return m_vrfyActive; }
    void setProgActive(bool on);
    void setVrfyActive(bool on);

public slots:
    // The server's program/verify answer.
    void onProgramVerify(quint8 seq, quint8 value, bool ack, quint32 id);
    // The connection was lost or is being renewed: the awaited answer fails, the track is freed.
    void onConnectionReset();

signals:
    void holderChanged(int itemNumber);
    // progActive() or vrfyActive() has changed.
    void activeChanged();

private:
    // An answer that came while the server's id for the command was still on its way.
    struct EarlyAnswer {
        quint8 seq, value;
        bool ack;
        quint32 id;
    };

    void taken(int generation, quint32 id);
    void judge(quint8 seq, quint8 value, bool ack);
    void finishWait(const ProgReply &reply);
    std::chrono::milliseconds deadlineFor(const QByteArray &command) const;

    ProgTrackLink &m_link;
    LinkScheduler &m_sched;
    Deadlines m_deadlines;
    int m_holder = 0;
    bool m_granted = false;
    bool m_progActive = false;
    bool m_vrfyActive = false;
    quint32 m_waitId = 0;
    bool m_sending = false; // handed to the link, its id not known yet
    bool m_inSend = false;
    bool m_refusedAtOnce = false;
    int m_sendGeneration = 0;
    std::vector<EarlyAnswer> m_early;
    quint8 m_expectTag = 0;
    ReplyFn m_onReply;
    int m_deadlineToken = 0;
    int m_grantGeneration = 0;
    int m_stale = 0;
};
