// The command server's cab and AIU polls: one cab or AIU read per idle tick, changes raised as events.
#include "clsUSBComm.h"

#include "nce/MemoryMap.h"
#include "nce/Protocol.h"

using namespace std::chrono;

namespace {

// Uppercase hex of `v`, zero-padded to `width` digits: hex2(10, 2) gives "0A" and hex2(0x1F3, 4)
// gives "01F3".
QString hex2(unsigned v, int width) { return QStringLiteral("%1").arg(v, width, 16, QLatin1Char('0')).toUpper(); }

// Round-robin over the first `count` entries of a poll table: the entry to poll now; `next` moves on.
int takeNext(qint16 &next, qint16 count)
{
    // A `next` left past the end, for example after the count shrank, restarts at entry 0. With
    // count 3 and next 2 this returns 2 and sets next to 0. Every caller returns early on a count
    // of 0 or less, so a count of 0 never reaches the table.
    if (next >= count)
        next = 0;
    const int taken = next;
    if (++next >= count)
        next = 0;
    return taken;
}

QByteArray commandBytes(std::initializer_list<quint8> bytes)
{
    QByteArray out;
    for (auto b : bytes)
        out += static_cast<char>(b);
    return out;
}

} // namespace

// Stores the AIU's new input word and reports it when any bit changed or a forced report is still
// owed. Each forced report uses up one. The event text is the address in 2 hex digits, the word in
// 4 and the changed-bit mask in 4. Address 5 going from 0x0001 to 0x0003 gives "05" "0003" "0002".
void clsUSBComm::reportAIU(int address, quint16 word)
{
    const quint16 old = static_cast<quint16>(m_statusAIU[address]);
    m_statusAIU[address] = static_cast<qint16>(word);
    const quint16 changed = word ^ old;
    if (changed == 0 && m_forceAIUReport == 0)
        return;
    if (m_forceAIUReport > 0)
        --m_forceAIUReport;
    emit AIUChanged(hex2(static_cast<unsigned>(address), 2) + hex2(word, 4) + hex2(changed, 4));
}

// One exchange of a poll; false ends the poll (a failed write also drops the link).
bool clsUSBComm::pollExchange(const QByteArray &bytes, int replyLength, bool raiseReceived)
{
    // Only a failed write drops the link. A short or late reply still counts as an answer and
    // still raises Received when asked. It returns false, though, so that the caller never reads
    // an incomplete record.
    const Exchange e = exchangeOnLink(bytes, replyLength);
    if (e == Exchange::WriteFailed) {
        linkLost();
        return false;
    }
    noteAnswer();
    if (raiseReceived)
        emit Received(m_rxData);
    return e == Exchange::Complete;
}

void clsUSBComm::pollAIUSerial()
{
    if (m_numberAIUs <= 0)
        return;
    // The detected table maps each poll slot to an AIU address. The modulo keeps that address
    // inside the AIU status table that reportAIU indexes.
    const int a = m_detectedAIUs[takeNext(m_nextAIU, m_numberAIUs)] % kTableSize;
    // Over the serial line the AIU status is asked for directly by address. The two-byte reply is
    // read high byte first.
    if (!pollExchange(commandBytes({nce::byte(nce::Op::AiuStatus), static_cast<quint8>(a)}), 2, false))
        return;
    reportAIU(a, static_cast<quint16>(m_rxRecord.data(0) << 8 | m_rxRecord.data(1)));
}

void clsUSBComm::pollAIUUSB()
{
    if (m_numberAIUs <= 0)
        return;
    const int a = m_detectedAIUs[takeNext(m_nextAIU, m_numberAIUs)] % kTableSize;
    // Over USB the status word is read from memory. The pointer goes to page 0x0B at offset 2*a
    // because each AIU has a two-byte word, so AIU 3 sets it to 0x0B, 0x06. Unlike the serial
    // reply, this word arrives low byte first.
    if (!pollExchange(commandBytes({nce::byte(nce::Op::SetMemPointer), 0x0B, static_cast<quint8>(2 * a)}), 1, true))
        return;
    if (!pollExchange(commandBytes({nce::byte(nce::Op::ReadMemAtPointer), 2}), 2, true))
        return;
    reportAIU(a, static_cast<quint16>(m_rxRecord.data(1) << 8 | m_rxRecord.data(0)));
}

void clsUSBComm::pollCab()
{
    if (m_numberCabs <= 0)
        return;
    // The cached text is kept per poll slot `p`, while the event names the cab number `c`.
    const int p = takeNext(m_nextCab, m_numberCabs);
    const int c = m_detectedCabs[p];

    QString text;
    const quint8 b5 = nce::byte(nce::Op::ReadMemAtPointer);
    // System types above the DCC Twin read the cab's parameters in one 16-byte read from its page.
    // Only the first 6 bytes go into the text, the same length the next branch builds.
    if (m_systemTypeID > kindId(nce::SystemKind::DccTwin)) {
        const quint16 addr = static_cast<quint16>(nce::serialCabPage(c % kTableSize) + nce::kCabParamOffset);
        if (!pollExchange(commandBytes({nce::byte(nce::Op::ReadMem16), static_cast<quint8>(addr >> 8),
                                        static_cast<quint8>(addr & 0xFF)}),
                          16, true))
            return;
        text = m_lastReply.dataHex(0, 6);
    } else if (c >= 2 && c <= 7 && m_systemTypeValid) {
        const quint8 setPointer = nce::byte(nce::Op::SetMemPointer);
        if (!pollExchange(commandBytes({setPointer, static_cast<quint8>(c), nce::kCabParamOffset}), 1, true))
            return;
        if (!pollExchange(commandBytes({b5, 4}), 4, true))
            return;
        text = m_lastReply.dataHex(0, 4);
        if (!pollExchange(commandBytes({b5, 2}), 2, true))
            return;
        text += m_lastReply.dataHex(0, 2);
    } else if (c == 1 && m_systemTypeID == kindId(nce::SystemKind::DccTwin) && !m_operateState) {
        const quint8 setPointer = nce::byte(nce::Op::SetMemPointer);
        if (!pollExchange(commandBytes({setPointer, 0x00, static_cast<quint8>(nce::kTwinCabBlock)}), 1, true))
            return;
        for (int k = 0; k < 17; ++k) {
            if (!pollExchange(commandBytes({b5, 4}), 4, false))
                return;
        }
        for (int k = 0; k < 8; ++k) {
            if (!pollExchange(commandBytes({b5, 4}), 4, true))
                return;
            text += m_lastReply.dataHex(0, 4);
        }
    } else {
        // Any other cab is not read, and its cached text stays as it was.
        return;
    }
    // A poll cut short by a failed exchange returned before this point, so the cache changes only
    // on a whole reading and an event goes out only when the text differs.
    if (text == m_statusCab[p])
        return;
    m_statusCab[p] = text;
    emit CabChanged(hex2(static_cast<unsigned>(c), 2) + text);
}
