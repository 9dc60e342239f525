// A simulated NCE command station: frames the bytes it receives into commands by the opcode-length table,
// answers each as the chosen system does, keeps track power, emergency stops, cabs, AIUs and a decoder on
// the programming track, records every command, and injects the faults a test asks for.
#pragma once

#include "SimMemory.h"
#include "SimSystemKind.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <array>
#include <cstdint>
#include <functional>

class SimStation
{
public:
    // A reply to one command, to go on the line after `delayMs`.
    struct Reply {
        QByteArray bytes;
        int delayMs = 0;
    };

    SimStation(SimSystemKind kind, bool oldInterface = false);

    // Feeds bytes that arrived on a line set to `lineBaud`. Bytes that arrive at another rate than the
    // station's own are garbage to it: they are dropped unanswered.
    QList<Reply> feed(const QByteArray &bytes, qint32 lineBaud);
    // Forgets a command cut short (the line was idle too long in the middle of it).
    void discardPartial() { m_pending.clear(); }

    SimSystemKind kind() const { return m_kind; }
    qint32 baud() const { return m_baud; }
    // The line's rate; the PowerPro keeps it in its setup area too, and takes it from there when it restarts.
    void setBaud(qint32 baud);
    int softResets() const { return m_softResets; }
    int hardResets() const { return m_hardResets; }
    std::array<std::uint8_t, 3> version() const { return m_version; }
    void setVersion(std::uint8_t a, std::uint8_t b, std::uint8_t c) { m_version = {a, b, c}; }

    SimMemory &memory() { return m_memory; }
    const SimMemory &memory() const { return m_memory; }
    void setAiu(int address, std::uint16_t word);
    std::uint16_t aiu(int address) const;
    void setCv(int cv, std::uint8_t value) { m_cvs[cv] = value; }
    int cv(int cv) const { return m_cvs.value(cv, -1); }
    // CVs 257-512 of an NMRA index page: with CV31 = 16 and CV32 = page 1-4 the decoder maps the page onto
    // CVs 257-512; such a CV is kept as CV + 1024 x page (page 1's CV 257 is 1281).
    int indexedCv(int cv) const
    {
        const int page = m_cvs.value(32, 0);
        return cv >= 257 && cv <= 512 && m_cvs.value(31, 0) == 16 && page >= 1 && page <= 4 ? cv + 1024 * page : cv;
    }
    // The decoder on the track answers operations-mode writes to its address (the long one when CV29 bit 5 is
    // set, else CV1) and to the broadcast address 0.
    bool answersTo(int address) const
    {
        const int own = m_cvs.value(29, 0) & 0x20 ? (m_cvs.value(17, 0) & 0x3F) << 8 | m_cvs.value(18, 0)
                                                  : m_cvs.value(1, 3) & 0x7F;
        return address == own || address == 0;
    }
    void setDecoderPresent(bool present) { m_decoderPresent = present; }
    // Answer '3' instead of '!' when the programming track is entered (no decoder on it).
    void setProgTrackAnswer(std::uint8_t answer) { m_progTrackAnswer = answer; }

    bool trackPower() const { return m_trackPower; }
    bool progTrack() const { return m_progTrack; }
    int emergencyStops() const { return m_emergencyStops; }
    QByteArray cabText(int cab) const { return m_cabTexts.value(cab); }
    QList<QByteArray> opsWrites() const { return m_opsWrites; }

    // Every command received, whole, in order.
    const QList<QByteArray> &log() const { return m_log; }
    void clearLog() { m_log.clear(); }
    std::function<void(const QByteArray &)> onCommand;

    // Faults for the next replies.
    void dropReplies(int count) { m_drop = count; }
    void garbleReplies(int count) { m_garble = count; }
    // Corrupts the next `count` replies that read memory from `address` on (a 16-byte read, or a read at the
    // pointer, starting there), or that read CV `cv`: a fault that hits the data a test is after, however many
    // other commands come first.
    void garbleReadsAt(std::uint16_t address, int count)
    {
        m_garbleAt = address;
        m_garbleAtCount = count;
    }
    void garbleCvReads(int cv, int count)
    {
        m_garbleCv = cv;
        m_garbleCvCount = count;
    }
    // The reply to the next command that begins with `prefix` goes on the line `ms` later.
    void delayReplyTo(const QByteArray &prefix, int ms)
    {
        m_delayOn = prefix;
        m_delayOnMs = ms;
    }
    void delayReplies(int ms, int count)
    {
        m_delayMs = ms;
        m_delayCount = count;
    }
    void setMute(bool mute) { m_mute = mute; }
    void truncateReplies(int count) { m_truncate = count; }

private:
    void restart(bool factory);
    QByteArray answer(const QByteArray &command);
    QByteArray ack() const { return QByteArray(1, '!'); }
    QByteArray unsupported() const { return QByteArray(1, '0'); }
    Reply applyFaults(QByteArray reply);

    SimSystemKind m_kind;
    SimMemory m_memory;
    qint32 m_baud = 9600;
    std::array<std::uint8_t, 3> m_version{};
    QByteArray m_pending;
    QList<QByteArray> m_log;

    bool m_trackPower = true;
    bool m_progTrack = false;
    int m_emergencyStops = 0;
    std::array<std::uint16_t, 64> m_serialAius{};
    std::uint16_t m_pointer = 0;
    int m_softResets = 0;
    int m_hardResets = 0;
    std::uint8_t m_busAddress = 0;
    QMap<int, std::uint8_t> m_cvs;
    bool m_decoderPresent = true;
    std::uint8_t m_progTrackAnswer = '!';
    QMap<int, QByteArray> m_cabTexts;
    QList<QByteArray> m_opsWrites;
    std::uint8_t m_clockHours = 12, m_clockMinutes = 0;

    bool garbleThisRead(std::uint16_t address);
    bool garbleThisCv(int cv);

    int m_drop = 0;
    int m_garble = 0;
    std::uint16_t m_garbleAt = 0;
    int m_garbleAtCount = 0;
    int m_garbleCv = 0;
    int m_garbleCvCount = 0;
    int m_delayMs = 0;
    int m_delayCount = 0;
    QByteArray m_delayOn;
    int m_delayOnMs = 0;
    int m_truncate = 0;
    bool m_mute = false;
};
