#include "cveditor/ProgTrack.h"

#include "cveditor/ProgTrackTags.h"
#include "link/LinkScheduler.h"
#include "nce/Protocol.h"

#include <QPointer>

#include <utility>

ProgTrack::ProgTrack(ProgTrackLink &link, LinkScheduler &scheduler, Deadlines deadlines, QObject *parent)
    : QObject(parent), m_link(link), m_sched(scheduler), m_deadlines(deadlines)
{
}

ProgTrack::~ProgTrack()
{
    if (m_deadlineToken)
        m_sched.cancel(m_deadlineToken);
}

int ProgTrack::beginRun(int itemNumber, std::function<void(bool)> granted)
{
    if (m_holder != 0)
        return m_holder;
    m_holder = itemNumber;
    m_granted = false;
    emit holderChanged(m_holder);
    const int generation = ++m_grantGeneration;
    m_link.takeLink([this, generation, itemNumber, granted = std::move(granted)](bool ok) {
        // A run ended (or a connection reset) while the link was being asked for: nothing is its any more.
        if (generation != m_grantGeneration || m_holder != itemNumber) {
            if (ok)
                m_link.giveBackLink();
            return;
        }
        m_granted = ok;
        if (ok)
            m_link.setProgVrfyMode(true);
        granted(ok);
    });
    return 0;
}

void ProgTrack::endRun(int itemNumber)
{
    if (m_holder == 0 || m_holder != itemNumber)
        return;
    ++m_grantGeneration;
    if (m_deadlineToken)
        m_sched.cancel(m_deadlineToken);
    m_deadlineToken = 0;
    m_waitId = 0;
    m_sending = false;
    ++m_sendGeneration;
    m_early.clear();
    m_onReply = nullptr;
    if (m_granted) {
        m_link.setProgVrfyMode(false);
        m_link.giveBackLink();
    }
    m_granted = false;
    m_holder = 0;
    emit holderChanged(0);
}

std::chrono::milliseconds ProgTrack::deadlineFor(const QByteArray &command) const
{
    if (command.size() < 3)
        return m_deadlines.reply;
    const auto descriptor = static_cast<quint8>(command[1]);
    const auto op = static_cast<quint8>(command[2]);
    if (descriptor & 0x80)
        return m_deadlines.read;
    if (m_link.connection().nceUsb &&
        (op == nce::byte(nce::Op::EnterProgTrack) || op == nce::byte(nce::Op::ExitProgTrack)))
        return m_deadlines.usbTrack;
    return m_deadlines.reply;
}

bool ProgTrack::send(const QByteArray &command, ReplyFn onReply)
{
    if (m_holder == 0 || !m_granted || waiting() || command.size() < 3)
        return false;
    const int generation = ++m_sendGeneration;
    m_sending = true;
    m_early.clear();
    m_expectTag = ProgSequence::tagOf(static_cast<quint8>(command[1]));
    m_onReply = std::move(onReply);
    // The deadline runs from now: it also covers a server that never takes the command.
    m_deadlineToken = m_sched.after(deadlineFor(command), [this] {
        m_deadlineToken = 0;
        ProgReply r;
        r.fail = true;
        r.timedOut = true;
        finishWait(r);
    });
    m_inSend = true;
    m_refusedAtOnce = false;
    m_link.send(command, [self = QPointer<ProgTrack>(this), generation](quint32 id) {
        if (self)
            self->taken(generation, id);
    });
    m_inSend = false;
    return !std::exchange(m_refusedAtOnce, false);
}

void ProgTrack::taken(int generation, quint32 id)
{
    // The wait ended meanwhile (deadline, end of the run, lost connection): the id belongs to nobody.
    if (generation != m_sendGeneration || !m_sending)
        return;
    m_sending = false;
    if (id == 0) {
        if (m_inSend) {
            // Refused at once: the caller hears it from send() and nothing is called back.
            m_refusedAtOnce = true;
            if (m_deadlineToken)
                m_sched.cancel(m_deadlineToken);
            m_deadlineToken = 0;
            m_onReply = nullptr;
            return;
        }
        ProgReply r;
        r.fail = true;
        r.timedOut = true;
        finishWait(r);
        return;
    }
    m_waitId = id;
    for (const EarlyAnswer &a : std::exchange(m_early, {})) {
        if (a.id == id && m_waitId == id)
            judge(a.seq, a.value, a.ack);
        else
            ++m_stale;
    }
}

void ProgTrack::onProgramVerify(quint8 seq, quint8 value, bool ack, quint32 id)
{
    if (m_sending) {
        m_early.push_back({seq, value, ack, id});
        return;
    }
    if (m_waitId == 0 || id != m_waitId) {
        ++m_stale;
        return;
    }
    judge(seq, value, ack);
}

void ProgTrack::judge(quint8 seq, quint8 value, bool ack)
{
    ProgReply r;
    r.ack = ack;
    r.tag = seq;
    r.value = ack ? value : 0;
    r.fail = !ack || seq != m_expectTag;
    finishWait(r);
}

void ProgTrack::setProgActive(bool on)
{
    if (std::exchange(m_progActive, on) != on)
        emit activeChanged();
}

void ProgTrack::setVrfyActive(bool on)
{
    if (std::exchange(m_vrfyActive, on) != on)
        emit activeChanged();
}

void ProgTrack::onConnectionReset()
{
    const bool wasActive = m_progActive || m_vrfyActive;
    m_progActive = m_vrfyActive = false;
    if (wasActive)
        emit activeChanged();
    if (waiting()) {
        ProgReply r;
        r.fail = true;
        r.timedOut = true;
        finishWait(r);
    }
}

void ProgTrack::finishWait(const ProgReply &reply)
{
    if (m_deadlineToken)
        m_sched.cancel(m_deadlineToken);
    m_deadlineToken = 0;
    m_waitId = 0;
    m_sending = false;
    m_early.clear();
    ReplyFn fn = std::move(m_onReply);
    m_onReply = nullptr;
    if (fn)
        fn(reply);
}
