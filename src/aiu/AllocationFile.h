// The AIU allocation file (.abk): a header line, then per allocated AIU one line ":Ann" and fourteen input lines
// ":Tii vvvv" (turnout, or a linked turnout as 3000 + address) or ":Bii vvvv" (block), every line ended by CR LF,
// and one empty line at the end. Records are found by their ":A" mark; each input line is taken by the input
// number it carries, so lines out of order still land on their own inputs, and a repeated input or a line
// that is not ended by CR LF is refused. Parsing is apart from I/O and every record is checked before anything
// is returned.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

namespace aiu {

constexpr int kAddresses = 64;
constexpr int kInputs = 14;
constexpr quint16 kBlockKind = 0x2000;

using InputWords = std::array<qint16, kInputs>;
using AllInputs = std::array<InputWords, kAddresses>;

// One ":A" record: its address and the fourteen input words, a block with the kind bit set.
struct AllocationRecord {
    int address = 0;
    InputWords words{};
};

struct ParsedAllocation {
    QList<AllocationRecord> records; // in file order; a repeated address is kept as written
};

// Why a file was refused. Refused: not an allocation file (wrong header, a record cut short, a bad type letter).
// NotANumber / OutOfRange: a field that is not a number or a number outside the tables (file-layer codes 13 / 9).
struct AllocationError {
    enum class Kind { Refused, NotANumber, OutOfRange } kind = Kind::Refused;
    int code() const { return kind == Kind::NotANumber ? 13 : kind == Kind::OutOfRange ? 9 : 0; }
};

struct ParseResult {
    std::optional<ParsedAllocation> value;
    AllocationError error;
    bool ok() const { return value.has_value(); }
};

inline bool isBlockWord(qint16 w) { return (quint16(w) & kBlockKind) != 0; }
inline int wordNumber(qint16 w) { return isBlockWord(w) ? (w & 0x7FF) : (w & 0x1FFF); }

// The whole file. Numbers: the AIU address 0-63; a turnout word 0-2047 or 3000-5047; a block 0-2047.
ParseResult parseAllocation(const QByteArray &text);

// The text of a file holding a record for every address marked in `allocated` (never address 0).
QByteArray encodeAllocation(const std::array<qint16, kAddresses> &allocated, const AllInputs &inputs);

// Two inputs allocated to the same turnout, linked turnout or block (plain and linked turnouts apart).
struct Duplicate {
    bool block = false;
    int number = 0;                       // the word as written: a linked turnout keeps its 3000
    int firstAddress = 0, firstInput = 0; // input 1-14
    int secondAddress = 0, secondInput = 0;
};
std::optional<Duplicate> findDuplicate(const std::array<qint16, kAddresses> &allocated, const AllInputs &inputs);

// "AIU-Allocation-13-Dec-26.abk"
QString defaultFileName(const QDate &date);

} // namespace aiu
