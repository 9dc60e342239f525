// What the hand-held cab and AIU status window shows and sends, apart from the window: the grid's colours and the
// addresses a user may pick, the type text, a recall entry as its row shows it, an AIU input as its row shows
// it, the six cab-parameter boxes (their checks and the memory writes of a transfer), the page range of a
// refresh and the range written when every item of a cab is let go.
#pragma once

#include "transfer/NceCabData.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace cabstatus {

// The connected system as far as the window tells systems apart.
struct CabSystem {
    bool usbMemory = false; // reached through the NCE USB interface with memory access
    int systemType = 0;     // 1 PowerCab, 2 SB5, 3 DCC Twin, 8 PowerPro
    bool twin() const { return usbMemory && systemType == 3; }
};

// Colours as the windows keep them (0xBBGGRR).
namespace colour {
inline constexpr std::uint32_t White = 0xFFFFFF;
inline constexpr std::uint32_t LightRed = 0xCCCCFF;
inline constexpr std::uint32_t LightGreen = 0xCCFFCC;
inline constexpr std::uint32_t LightBlue = 0xFFCC99;
inline constexpr std::uint32_t Yellow = 0x01FFFF;
inline constexpr std::uint32_t NearBlack = 0x030303;
inline constexpr std::uint32_t DarkRed = 0x3301EE;
inline constexpr std::uint32_t DarkGreen = 0x33AA01;
inline constexpr std::uint32_t DarkBlue = 0xFF6633;
} // namespace colour

struct CellLook {
    std::uint32_t back = colour::White;
    bool whiteText = false;
    bool operator==(const CellLook &) const = default;
};

// A cell as the window opens: addresses 0 and 1 by system, every other address by its record.
CellLook openingCell(int address, const NceCabData &rec, const CabSystem &sys);
// The selected cell: a light colour of not-detected, cab or AIU takes its dark form with white text.
CellLook selectedForm(const CellLook &cell);
// A cell left by the selection: a dark form goes back to its light colour with black text.
CellLook unselectedForm(const CellLook &cell);
// The selected cell as ShowCabStatus colours a scanned record; nullopt for an address not scanned.
std::optional<CellLook> shownCell(const NceCabData &rec);

// Whether a click on the address is taken (above 10 on a USB-memory system and 0 but on a DCC Twin are not).
bool selectable(int address, const CabSystem &sys);
// The address the window opens on, or a refresh reads, from the one asked for.
int usableAddress(int address, const CabSystem &sys);

QString typeText(const QString &cabType, int address, const CabSystem &sys);
bool isCabView(const QString &cabType); // neither the USB interface nor an AIU

// One recall-stack row.
struct RecallRow {
    QString speed;   // "F 045" / "R 000"
    QString address; // four digits
    QString key;     // ">0300" or ">003": what the item list's address column must read; empty: no loco
    bool longAddress = false;
    QString functions; // "L1__4_6__"
};
RecallRow recallRow(const QString &entry);
inline const QString kNoSpeed = QStringLiteral(" - -");
inline const QString kNoDescription = QStringLiteral(" - - - - - - - - - - - -");
inline const QString kNoAddress = QStringLiteral(" - - - -");
inline const QString kNoFunctions = QStringLiteral(" - - - - - - - - -");

// One AIU input row, from its allocation value and its state bit.
struct AiuRow {
    QChar type;     // 'B' block, 'T' turnout
    QString number; // four digits
    QChar state;    // 'E'/'O' for a block, 'N'/'R' for a turnout
    std::uint32_t stateColour = colour::White;
    int block = -1;  // the block whose name is shown, or
    int output = -1; // the turnout address whose output name is shown, or
    int link = -1;   // the turnout address whose link text is shown
};
AiuRow aiuRow(int allocation, bool stateBit);
// The 16-bit state word kept in characters 21-24 of recall entry 1 of an AIU.
int aiuStateWord(const QString &entry1);

// ---- cab parameters ----------------------------------------------------------------------------------------

inline constexpr int kParams = 6;
int paramDigits(int box);
int paramLimit(int box);
// The "Entry Value Error" text of the box.
QString paramMessage(int box);
// The value in the box's format ("05", "255").
QString paramText(int box, int value);
// The record's value of the box.
int recordParam(int box, const NceCabData &rec);
// Keeps the box's rightmost digits; a text longer than the box keeps its last `digits` characters.
QString keepRightmost(int box, const QString &text);
// The box's value from its text (empty = 0); nullopt for a text with anything but digits or above the limit.
std::optional<int> paramValue(int box, const QString &text);

// What a transfer sends and changes: the command strings in order and, per box, whether it was written.
struct ParamTransfer {
    QList<QByteArray> commands;
    std::array<bool, kParams> written{};
    NceCabData record; // the record with the written values
    // Per command, the boxes it writes (the USB systems' memory pointer writes none itself).
    QList<QList<int>> commandBoxes;
};
// `boxes` are the six values shown, `changed` the boxes marked changed (light red); `anyChanged` is the
// window's mark that some validation found a difference since the last refresh or transfer.
ParamTransfer paramTransfer(const CabSystem &sys, int cab, const NceCabData &rec, const std::array<int, kParams> &boxes,
                            const std::array<bool, kParams> &changed, bool anyChanged);
// The station acknowledged command `command` of transfer `t`: `rec` takes the values of the boxes it wrote.
void takeWritten(const CabSystem &sys, const ParamTransfer &t, int command, NceCabData &rec);

// ---- refresh and deallocation ------------------------------------------------------------------------------

struct PageRange {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};
PageRange refreshRange(int cab, const CabSystem &sys);

// The recall entry a deallocated row holds.
QString emptyRecallEntry(int cab, const CabSystem &sys);
// The range of the page write of a deallocation (the page text itself: CabPagePatch).
PageRange deallocRange(int cab, const CabSystem &sys);

} // namespace cabstatus
