#include "SimMemory.h"

#include "nce/MemoryMap.h"
#include "nce/Protocol.h"
#include "nce/SetupArea.h"

namespace {

// The identification text each USB system keeps at 0x0A00 (32 bytes); the name sits from offset 4 on.
QByteArray identText(SimSystemKind kind)
{
    QByteArray text;
    switch (kind) {
    case SimSystemKind::PowerCab:
        text = "NCE POWERCAB    VERSION 1.65";
        break;
    case SimSystemKind::SB5:
        text = "NCE SB5 BOOSTER VERSION 1.28";
        break;
    case SimSystemKind::Twin:
        text = "NCE DCC TWIN    VERSION 1.2";
        break;
    case SimSystemKind::PowerPro:
        break;
    }
    return text.leftJustified(nce::kUsbIdentTextLength, ' ', true);
}

} // namespace

SimMemory::SimMemory(SimSystemKind kind) : m_kind(kind)
{
    // Cab pages start with the cab's display text.
    for (int cab = 0; cab < (simIsUsb(kind) ? 10 : 64); ++cab)
        write(cabPage(cab), QByteArray(32, ' '));
    if (simIsUsb(kind))
        write(nce::kUsbIdentText, identText(kind));
    factorySetup();
}

namespace {
nce::setup::Layout setupLayout(SimSystemKind kind)
{
    switch (kind) {
    case SimSystemKind::PowerPro:
        return nce::setup::Layout::PowerPro;
    case SimSystemKind::PowerCab:
        return nce::setup::Layout::PowerCab;
    case SimSystemKind::SB5:
        return nce::setup::Layout::SB5;
    case SimSystemKind::Twin:
        break;
    }
    return nce::setup::Layout::DccTwin;
}
} // namespace

int SimMemory::setupAddress(int setting) const
{
    return nce::setup::address(setupLayout(m_kind), static_cast<nce::setup::Setting>(setting));
}

// The options a station leaves its factory with: fast clock 4 : 1 at 12:00 noon in 12-hour mode and running,
// the packet counts of the factory, every cab allowed every operation, 9600 baud, no momentum options.
void SimMemory::factorySetup()
{
    using nce::setup::Setting;
    const nce::setup::Layout layout = setupLayout(m_kind);
    auto set = [&](Setting s, int v) {
        const int a = nce::setup::address(layout, s);
        if (a >= 0)
            write(static_cast<std::uint16_t>(a), static_cast<std::uint8_t>(v));
    };
    set(Setting::ClockRatio, nce::setup::ratioByte(layout, 4));
    set(Setting::ClockMinute, 0);
    set(Setting::ClockHour, 12);
    set(Setting::AmPm, nce::setup::kPm);
    set(Setting::HourMode, 0);
    set(Setting::ProgramPackets, 4);
    set(Setting::TemporaryPackets, simIsUsb(m_kind) ? 4 : 5);
    set(Setting::AccessoryPackets, 4);
    set(Setting::StopPackets, 8);
    set(Setting::HornOffPackets, 2);
    set(Setting::ClockStopped, 0);
    set(Setting::BaudRate, nce::setup::kBaudCodes[0]);
    set(Setting::MomentumMultiplier, 1);
    set(Setting::MomentumDecel, 1);
    if (layout == nce::setup::Layout::PowerPro) {
        for (std::uint16_t a : nce::setup::kHighestCab)
            write(a, 63);
        write(static_cast<std::uint16_t>(nce::mem::kPowerProSoftwareDate), QByteArray("Tue Mar  1 22:30:26 2007"));
    }
}

QByteArray SimMemory::read(std::uint16_t address, int count) const
{
    QByteArray out;
    for (int k = 0; k < count; ++k)
        out += static_cast<char>(m_bytes[static_cast<std::uint16_t>(address + k)]);
    return out;
}

void SimMemory::write(std::uint16_t address, const QByteArray &bytes)
{
    for (int k = 0; k < bytes.size(); ++k)
        m_bytes[static_cast<std::uint16_t>(address + k)] = static_cast<std::uint8_t>(bytes[k]);
}

std::uint16_t SimMemory::cabPage(int cab) const
{
    return simIsUsb(m_kind) ? nce::usbCabPage(cab) : nce::serialCabPage(cab);
}
