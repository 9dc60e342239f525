#include "SimStation.h"

#include "nce/MemoryMap.h"
#include "nce/Protocol.h"
#include "nce/SetupArea.h"

namespace {

QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out += static_cast<char>(v & 0xFF);
    return out;
}

// Registers of register-mode programming and the CVs they stand for (register 6 is the page register).
int registerCv(int reg)
{
    static constexpr int kCvs[] = {0, 1, 2, 3, 4, 29, 6, 7, 8};
    return reg >= 1 && reg <= 8 ? kCvs[reg] : -1;
}

} // namespace

SimStation::SimStation(SimSystemKind kind, bool oldInterface) : m_kind(kind), m_memory(kind)
{
    switch (kind) {
    case SimSystemKind::PowerPro:
        m_version = {6, 2, 1};
        break;
    case SimSystemKind::PowerCab:
        m_version = {7, 3, 3};
        break;
    case SimSystemKind::SB5:
        m_version = {7, 3, 1};
        break;
    case SimSystemKind::Twin:
        m_version = {7, 3, 3};
        break;
    }
    if (oldInterface && simIsUsb(kind))
        m_version = {6, 3,
                     static_cast<std::uint8_t>(kind == SimSystemKind::PowerCab ? 0
                                               : kind == SimSystemKind::SB5    ? 1
                                                                               : 3)};
    m_cvs = {{1, 3}, {2, 0}, {3, 0}, {4, 0}, {7, 90}, {8, 11}, {29, 6}};
}

void SimStation::setAiu(int address, std::uint16_t word)
{
    address &= 63;
    m_serialAius[address] = word;
    const std::uint16_t at = nce::usbAiuWord(address);
    m_memory.write(at, static_cast<std::uint8_t>(word & 0xFF));
    m_memory.write(static_cast<std::uint16_t>(at + 1), static_cast<std::uint8_t>(word >> 8));
}

std::uint16_t SimStation::aiu(int address) const
{
    address &= 63;
    if (!simIsUsb(m_kind))
        return m_serialAius[address];
    const std::uint16_t at = nce::usbAiuWord(address);
    return static_cast<std::uint16_t>(m_memory.read(at) | m_memory.read(static_cast<std::uint16_t>(at + 1)) << 8);
}

void SimStation::setBaud(qint32 baud)
{
    m_baud = baud;
    const int at = m_memory.setupAddress(static_cast<int>(nce::setup::Setting::BaudRate));
    const int option = baud == 9600 ? 0 : baud == 19200 ? 1 : baud == 38400 ? 2 : -1;
    if (at >= 0 && option >= 0)
        m_memory.write(static_cast<std::uint16_t>(at), nce::setup::kBaudCodes[std::size_t(option)]);
}

void SimStation::restart(bool factory)
{
    if (factory)
        m_memory = SimMemory(m_kind);
    m_progTrack = false;
    // The PowerPro's serial port comes up at the rate its setup area names.
    const int at = m_memory.setupAddress(static_cast<int>(nce::setup::Setting::BaudRate));
    static constexpr qint32 kRates[] = {9600, 19200, 38400};
    const int option = at >= 0 ? nce::setup::baudOption(m_memory.read(static_cast<std::uint16_t>(at))) : -1;
    if (option >= 0)
        m_baud = kRates[option];
}

QList<SimStation::Reply> SimStation::feed(const QByteArray &bytes, qint32 lineBaud)
{
    QList<Reply> replies;
    if (lineBaud != m_baud) {
        m_pending.clear();
        return replies;
    }
    m_pending += bytes;
    while (!m_pending.isEmpty()) {
        const auto op = static_cast<std::uint8_t>(m_pending[0]);
        int length = nce::commandLength(op);
        if (length == 0)
            length = 1; // an opcode the station does not know: it answers '0' and takes the next byte afresh
        if (m_pending.size() < length)
            break;
        const QByteArray command = m_pending.left(length);
        m_pending.remove(0, length);
        m_log << command;
        if (onCommand)
            onCommand(command);
        const QByteArray reply = answer(command);
        if (m_mute)
            continue;
        if (m_drop > 0) {
            --m_drop;
            continue;
        }
        if (!reply.isEmpty()) {
            Reply r = applyFaults(reply);
            if (!m_delayOn.isEmpty() && command.startsWith(m_delayOn)) {
                r.delayMs = m_delayOnMs;
                m_delayOn.clear();
            }
            replies << r;
        }
    }
    return replies;
}

SimStation::Reply SimStation::applyFaults(QByteArray reply)
{
    Reply out;
    if (m_garble > 0) {
        --m_garble;
        reply[0] = static_cast<char>(reply[0] ^ 0x55);
    }
    if (m_truncate > 0) {
        --m_truncate;
        reply.chop(1);
    }
    if (m_delayCount > 0) {
        --m_delayCount;
        out.delayMs = m_delayMs;
    }
    out.bytes = reply;
    return out;
}

bool SimStation::garbleThisRead(std::uint16_t address)
{
    if (m_garbleAtCount <= 0 || address != m_garbleAt)
        return false;
    --m_garbleAtCount;
    return true;
}

bool SimStation::garbleThisCv(int cv)
{
    if (m_garbleCvCount <= 0 || cv != m_garbleCv)
        return false;
    --m_garbleCvCount;
    return true;
}

namespace {

QByteArray garbled(QByteArray reply)
{
    if (!reply.isEmpty())
        reply[0] = static_cast<char>(reply[0] ^ 0x55);
    return reply;
}

} // namespace

QByteArray SimStation::answer(const QByteArray &command)
{
    const auto op = static_cast<std::uint8_t>(command[0]);
    auto u = [&](int k) { return static_cast<std::uint8_t>(command[k]); };
    auto address = [&](int k) { return static_cast<std::uint16_t>(u(k) << 8 | u(k + 1)); };
    const bool usb = simIsUsb(m_kind);

    if (nce::commandLength(op) == 0)
        return unsupported();

    switch (static_cast<nce::Op>(op)) {
    case nce::Op::Nop:
        return ack();
    case nce::Op::Version:
        return QByteArray(reinterpret_cast<const char *>(m_version.data()), 3);
    case nce::Op::MainTrackOn:
        m_trackPower = true;
        return ack();
    case nce::Op::MainTrackOff:
        m_trackPower = false;
        return ack();
    case nce::Op::DummyCrLf:
        return QByteArray("!\r\n");
    case nce::Op::ReadClock:
        return bytesOf({m_clockHours, m_clockMinutes});
    case nce::Op::SetClock:
        m_clockHours = u(1);
        m_clockMinutes = u(2);
        return ack();
    case nce::Op::QueuePacket3:
        if (command == QByteArray(reinterpret_cast<const char *>(nce::kEmStopPacket), sizeof nce::kEmStopPacket))
            ++m_emergencyStops;
        return ack();
    case nce::Op::CabText8:
    case nce::Op::CabTextLine3:
    case nce::Op::CabTextLine4:
        m_cabTexts[u(1)] = command.mid(2);
        return ack();
    case nce::Op::EnterProgTrack:
        m_progTrack = true;
        if (usb)
            m_trackPower = false; // the small systems have one output: programming takes the main off
        return QByteArray(1, static_cast<char>(m_progTrackAnswer));
    case nce::Op::ExitProgTrack:
        m_progTrack = false;
        if (usb)
            m_trackPower = true;
        return ack();
    case nce::Op::PagedWrite:
    case nce::Op::DirectWrite:
        if (!m_decoderPresent)
            return QByteArray(1, '3');
        m_cvs[indexedCv(address(1))] = u(3);
        return ack();
    case nce::Op::PagedRead:
    case nce::Op::DirectRead:
        if (!m_decoderPresent)
            return QByteArray("\xFF"
                              "3",
                              2);
        {
            const QByteArray reply = bytesOf({m_cvs.value(indexedCv(address(1)), 0), nce::kAck});
            return garbleThisCv(indexedCv(address(1))) ? garbled(reply) : reply;
        }
    case nce::Op::RegisterWrite:
        if (!m_decoderPresent)
            return QByteArray(1, '3');
        if (registerCv(u(1)) > 0)
            m_cvs[registerCv(u(1))] = u(2);
        return ack();
    case nce::Op::RegisterRead:
        if (!m_decoderPresent || registerCv(u(1)) < 0)
            return QByteArray("\xFF"
                              "3",
                              2);
        {
            const QByteArray reply = bytesOf({m_cvs.value(registerCv(u(1)), 0), nce::kAck});
            return garbleThisCv(registerCv(u(1))) ? garbled(reply) : reply;
        }
    case nce::Op::OpsLocoCv: {
        // The decoder on the track takes a write to its own address (CV bits 9-8 and 7-0; 0 stands for CV 1024).
        const int cv = (u(3) & 3) << 8 | u(4);
        if (answersTo(u(1) == 0 ? u(2) : (u(1) & 0x3F) << 8 | u(2)))
            m_cvs[cv == 0 ? 1024 : cv] = u(5);
        m_opsWrites << command;
        return ack();
    }
    case nce::Op::OpsAccessoryCv:
        m_opsWrites << command;
        return ack();
    case nce::Op::QueuePacket4:
    case nce::Op::QueuePacket5:
    case nce::Op::QueuePacket6: {
        // An operations-mode write packet to a locomotive (one address byte below 128, or two with the top
        // bits of the first set) reaches the decoder; other packets are only acknowledged.
        const QByteArray packet = command.mid(2);
        const auto first = static_cast<std::uint8_t>(packet[0]);
        const int at = (first & 0xC0) == 0xC0 ? 2 : 1;
        if (first < 0x80 || at == 2) {
            const auto instr = static_cast<std::uint8_t>(packet.at(at));
            const int to = at == 2 ? (first & 0x3F) << 8 | static_cast<std::uint8_t>(packet.at(1)) : first;
            if ((instr & 0xFC) == 0xEC && packet.size() >= at + 4 && answersTo(to)) {
                m_cvs[((instr & 3) << 8 | static_cast<std::uint8_t>(packet.at(at + 1))) + 1] =
                    static_cast<std::uint8_t>(packet.at(at + 2));
                m_opsWrites << command;
            }
        }
        return ack();
    }
    case nce::Op::SoftReset:
        ++m_softResets;
        restart(false);
        return {};
    case nce::Op::HardReset:
        ++m_hardResets;
        restart(true);
        return {};
    case nce::Op::StopClock:
    case nce::Op::StartClock: {
        const int at = m_memory.setupAddress(static_cast<int>(nce::setup::Setting::ClockStopped));
        if (at >= 0)
            m_memory.write(static_cast<std::uint16_t>(at), op == nce::byte(nce::Op::StopClock) ? 1 : 0);
        return ack();
    }
    case nce::Op::AiuStatusLong:
        if (usb)
            return unsupported();
        return bytesOf({m_serialAius[u(1) & 63] >> 8, m_serialAius[u(1) & 63], 0, 0});
    case nce::Op::AiuStatus:
        if (usb)
            return unsupported();
        return bytesOf({m_serialAius[u(1) & 63] >> 8, m_serialAius[u(1) & 63]});
    case nce::Op::ReadMem16:
        if (usb)
            return unsupported();
        return garbleThisRead(address(1)) ? garbled(m_memory.read(address(1), 16)) : m_memory.read(address(1), 16);
    case nce::Op::ReadMem1:
        return usb ? unsupported() : m_memory.read(address(1), 1);
    case nce::Op::WriteMem16:
        if (usb)
            return unsupported();
        m_memory.write(address(1), command.mid(4, std::min<int>(u(3), 16)));
        return ack();
    case nce::Op::WriteMem1:
    case nce::Op::WriteMem2:
    case nce::Op::WriteMem4:
    case nce::Op::WriteMem8:
        if (usb)
            return unsupported();
        m_memory.write(address(1), command.mid(3));
        return ack();
    case nce::Op::SetCabBusAddress:
        if (!usb)
            return unsupported();
        m_busAddress = u(1);
        return ack();
    case nce::Op::SetMemPointer:
        if (!usb)
            return unsupported();
        m_pointer = address(1);
        return ack();
    case nce::Op::WriteMemAtPointer:
        if (!usb)
            return unsupported();
        m_memory.write(m_pointer++, u(1));
        return ack();
    case nce::Op::ReadMemAtPointer: {
        const int n = u(1);
        if (!usb || (n != 1 && n != 2 && n != 4))
            return unsupported();
        const QByteArray data = m_memory.read(m_pointer, n);
        const bool garble = garbleThisRead(m_pointer);
        m_pointer = static_cast<std::uint16_t>(m_pointer + n);
        return garble ? garbled(data) : data;
    }
    default:
        return ack();
    }
}
