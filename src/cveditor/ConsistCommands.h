// The commands that build a consist in the NCE command station from an item's member slots, and the
// consist tables they leave behind. Pure builders: bytes in queue order, nothing sent from here.
#pragma once

#include "core/clsItem.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <vector>

class ConsistCommands
{
public:
    // How the program reaches the command station.
    enum class Connection { Serial, Usb, UsbWithMemory };

    static QByteArray kill(int consist);
    static QByteArray serialMember(quint8 hi, quint8 lo, quint8 op, int consist);
    static QByteArray usbMember(quint8 hi, quint8 lo, quint8 cv19);
    static QByteArray release(quint8 hi, quint8 lo);
    static QByteArray memoryAddress(int consist);
    static QByteArray memoryByte(quint8 b);

    // Slot k: 0 Lead, 1-4 Mid 1-4, 5 Rear; high byte in CV 50 + 2k, low in CV 51 + 2k, reversed bit k of CV 62.
    struct Slot {
        quint8 hi = 0, lo = 0;
        bool reversed = false;
        bool occupied() const { return hi != 0 || lo != 0; }
    };
    static Slot slot(const clsItem &item, int k);

    // What one activation puts on the queue and into the consist tables.
    struct Transfer {
        std::vector<QByteArray> commands;
        std::array<quint8, 2> lead{};
        std::array<quint8, 2> rear{};
        std::array<quint8, 8> mids{};
    };
    // `stationHolds`: the station already holds a consist at the item's address (status "B" or "C").
    // `serialRepeats`: how often each member command goes out on the serial PowerPro (the editor's commit sends
    // it twice, the consist manager once).
    static Transfer activate(const clsItem &consist, bool stationHolds, Connection connection, int serialRepeats = 2);
    // Every member of a consist released on the main line (CV19 written 0, twice each: lead, rear, mids 1-4), and,
    // with `clearRecord`, the consist's eight-byte record in a small system's memory emptied.
    static std::vector<QByteArray> releaseConsist(const std::array<Slot, 6> &members, int consist, bool clearRecord);
    // The release of a removed member (its CV19 written to 0 on the main line), twice.
    static std::vector<QByteArray> releaseMember(const clsItem &loco);
};
