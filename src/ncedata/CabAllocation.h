// The cab allocation window's rules, apart from the window: which cab page is read, how the 8 x 8 cab grid is
// coloured and which of its cells take a click, how a recall stack is listed and rotated, how an item becomes a
// recall entry, and the page text the write of a cab's recall stack is built from.
#pragma once

#include "nce/MemoryMap.h"
#include "transfer/CabPagePatch.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace caballoc {

// Back colours of the grid cells and stack rows, 24-bit values in BGR order (blue in the high byte).
namespace colour {
constexpr std::uint32_t Selectable = 0xCCFFCC; // a detected cab that can take an allocation; also "written"
constexpr std::uint32_t Normal = 0xFFFFFF;     // a cab not detected or of another type; a plain stack row
constexpr std::uint32_t Selected = 0x66CCFF;   // the selected cab
constexpr std::uint32_t Reserved = 0x030303;   // cab addresses 00 and 01 (white text)
constexpr std::uint32_t Absent = 0xDDDDDD;     // an address the connected system does not have
constexpr std::uint32_t Chosen = 0x01FFFF;     // the stack position chosen
constexpr std::uint32_t Holding = 0xCCCCFF;    // the position that holds, or is to hold, the item
} // namespace colour

// The connected system as the window sees it.
struct System {
    bool usbMemory = false; // reached through the NCE USB interface with memory access
    nce::SystemKind kind = nce::SystemKind::None;
    bool twin() const { return usbMemory && kind == nce::SystemKind::DccTwin; }
    // A DCC Twin's own cabs 0 and 1, which share page 0.
    bool twinOwnCab(int cab) const { return twin() && (cab == 0 || cab == 1); }
};

struct Range {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

// The deepest recall stack a cab holds; a deeper one read from a page is refused rather than listed.
constexpr int kMaxRecallDepth = 6;

// The memory page read for cab k.
Range readRange(int cab, const System &sys);

// The cab the window opens on: the last one allocated, never 00 or 01 except on a DCC Twin.
int firstCab(int lastCabAlloc, const System &sys);

// What the grid knows of one cab record.
struct CabCell {
    bool detected = false;
    QString type = QStringLiteral("u");
};
bool canTakeAllocation(const CabCell &cab);

// The 64 cell colours after the first read (before the selected cell is marked), and the text colour of each
// (true: white on the dark cells 00 and 01).
struct Grid {
    std::array<std::uint32_t, 64> back{};
    std::array<bool, 64> whiteText{};
};
Grid gridColours(const std::array<CabCell, 64> &cabs, const System &sys);
// The selected cell's colour from its present one.
std::uint32_t selectedColour(std::uint32_t present);
// An unselected cell's colour from its present one.
std::uint32_t unselectedColour(std::uint32_t present);

// Whether a click on cab `cab`, whose cell has `cellColour`, is taken at all.
bool clickTaken(int cab, std::uint32_t cellColour, const System &sys, bool deallocating, bool itemPlaced);
QString cellTip(int cab, std::uint32_t cellColour, const System &sys);

// A recall entry's locomotive address: high byte 0 is a short address equal to the low byte; any other high
// byte a long address (high And 0x3F) x 256 + low.
struct EntryAddress {
    int address = 0;
    bool isLong = false;
    QString searchKey() const; // ">" and four digits (long) or three (short), as the list's address columns read
    QString digits() const;    // four digits, as the stack rows show it
};
EntryAddress entryAddress(const QString &entry);

// One listed stack row.
struct StackRow {
    QString description;
    QString address;
    bool used = false;
};
// The six rows of a stack `depth` deep. `lookup` gives the description of the first list row whose address
// column reads the key (long: the long-address column), or nothing; `listOpen` is false while no list is open.
using RowLookup = std::function<std::optional<QString>(const QString &key, bool isLong)>;
std::array<StackRow, 6> listStack(const std::array<QString, 6> &locos, int depth, bool listOpen,
                                  const RowLookup &lookup);

// Rotates positions 0..depth-1 (at most six) one place up or down; returns where the entry at `position` went.
int rotate(std::array<QString, 6> &locos, int depth, int position, bool up);

// The address the current row answers to, four digits, from its two address columns.
QString activeAddressText(const QString &prAddr, const QString &exAddr);
// Whether that address is the long one (its column is marked ">").
bool usesLongAddress(const QString &prAddr);

// What a recall entry is built from.
struct EntryItem {
    QString type; // clsItem type text
    bool forward = true;
    int speedSteps = 28;
    bool headlight = false;
    std::uint8_t functionsLow = 0;
    std::uint8_t cv1 = 0, cv17 = 0, cv18 = 0, cv19 = 0;
};
QString allocationEntry(const EntryItem &item, bool longAddress, bool twinOwnCab);
QString emptyEntry();

// The text the write of cab `cab`'s recall stack sends: `pageRead` (the page as its read returned it) with the
// six entries and the parameter block put over it, every other byte as it was read. Refused when the page was
// never read.
CabPagePatch::Result stackPageText(int cab, const System &sys, const QByteArray &pageRead,
                                   const std::array<QString, 6> &locos, const QString &cabParams);
// The range the write of that text covers: the whole page on the PowerPro; on the USB systems the engine stops
// after the page's recall entries.
Range writeRange(int cab, const System &sys);

// Where the window stands, for its one table of enabled controls.
enum class Stage {
    Waiting,  // for exclusive use of the link, and for its first read to start
    Reading,  // a page read it started is running
    Choosing, // the user picks a cab, a position, moves
    Placed,   // the item is on its position; OK reads "Confirm"
    Writing,  // asked, then the page write is running
    Written,  // the write ended well; Cancel reads "Finish"
    Failed,   // the write failed or was refused: only Cancel is left
};
struct WindowState {
    Stage stage = Stage::Waiting;
    bool deallocating = false;
    bool listed = false;     // the rows list the selected cab's stack from a page read of it
    int depth = 0;           // the listed stack's depth
    bool movable = true;     // not a DCC Twin's own cab, whose single entry does not move
    bool itemInStack = true; // deallocation: the listed stack holds the item
};
struct Controls {
    bool grid = false;
    bool stack = false; // the frame of the six rows
    std::array<bool, 6> positions{};
    bool moves = false;
    bool ok = false;
    bool cancel = false;
};
Controls controlsFor(const WindowState &state);

// Whether the locomotive that `oldEntry` put on `position` leaves the stack when `locos` (the stack as written,
// `depth` deep) is written: an empty entry holds nobody, and a locomotive still on another position stays.
bool leavesStack(const QString &oldEntry, const std::array<QString, 6> &locos, int depth, int position);

} // namespace caballoc
