// Route lists (.rbk: 64 entry lines ":Rnnn" with the ten entries in hex, then 64 description lines
// "description::Cn") and macro backups (.mbk, the memory-backup line form: 64 PowerPro macros of 20 bytes from
// C800 + 20 x first, or 16 small-system macros of 16 bytes at 0E00 with their links renumbered). Writers build
// the whole text; the reader checks every line of a file before anything is taken from it.
#pragma once

#include "nce/MemoryMap.h"

#include "ncedata/MacroState.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

enum class MacroFileKind { RouteList = 0, PowerProBackup = 1, SmallBackup = 2 };

namespace macrofile {

constexpr std::uint32_t kPowerProArea = 0xC800;
constexpr std::uint32_t kPowerProAreaEnd = 0xDBFF;
constexpr std::uint32_t kSmallArea = 0x0E00;
constexpr std::uint32_t kSmallAreaEnd = 0x0EFF;
constexpr int kPowerProMacroBytes = 20;
constexpr int kSmallMacroBytes = 16;

// 64 lines ":Rnnn" (57 characters each) and 64 description lines; empty colour codes become "C1" in the table
// first. The whole file, closing CR LF included.
QString routeListFile(MacroState &macros, int first);
// The 64 memory-backup lines of macros first..first+63 at C800 + 20 x first on (no closing CR LF).
QString powerProLines(const MacroState &macros, int first);
// The 16 memory-backup lines at 0E00..0EF0 of macros first..first+15: entries 1 to 8, a link inside the range
// renumbered from first, any other link emptied (no closing CR LF).
QString smallLines(const MacroState &macros, int first);
// The whole text of a save of the kind (lines and the closing CR LF).
QString fileText(MacroState &macros, MacroFileKind kind, int first);
// Byte range a backup of the kind covers.
std::uint32_t startAddress(MacroFileKind kind, int first);
std::uint32_t endAddress(MacroFileKind kind, int first);

// The name a save from the route macro window proposes: first and last macro with three digits each.
QString defaultName(MacroFileKind kind, int first, nce::SystemKind systemType, const QDate &date);
// The name the NCE menu's Macro Backup of a small station (its sixteen macros, 00 to 15) proposes.
QString stationBackupName(nce::SystemKind systemType, const QDate &date);

// A file read and checked whole.
struct Content {
    bool routeList = false;
    int first = 0;
    int last = 0;
    QByteArray bytes; // 20 per macro, first..last
    bool hasDescriptions = false;
    QStringList descriptions, colours;        // one per macro when hasDescriptions
    std::uint32_t startAddr = 0, endAddr = 0; // backups only
};

struct ReadResult {
    std::optional<Content> content;
    QString error;
    QString title;
};

// Reads the text of a route list or a PowerPro macro backup (colon lines of 20 bytes, or plain lines of 16).
ReadResult read(const QString &text);

// Puts a checked file into the table: entries, descriptions and colours of first..last; the loaded sets count
// as neither retrieved, edited nor updated. False, and nothing changed, for content outside the table.
bool apply(MacroState &macros, const Content &content);

} // namespace macrofile
