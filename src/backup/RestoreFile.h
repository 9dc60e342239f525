// What a restore of the NCE menu reads of its backup file before anything is sent: the file must be whole lines
// of its form and the one closing CR LF, nothing after it (so a file cut short, cut in a line or with anything
// after its end is refused), and its first and last line addresses must cover exactly the area of the connected
// system. A colon file longer than the whole area is read as the area's lines (a PowerPro macro file a little
// longer than 64 macros as those 64): what follows them is never written. Every entry that restores a kind of
// file takes it through here. The engines check every line of the text again before the first write; a combined
// backup passes here only when it passes that check too.
#pragma once

#include "nce/MemoryMap.h"

#include <QString>
#include <cstdint>

enum class RestoreKind { System, Consist, Handheld, Combo, Macro };

struct RestoreFile {
    QString text;            // the text to restore
    std::uint32_t start = 0; // first and last address the text covers
    std::uint32_t end = 0;
    QString error; // empty when the file is a backup of this kind for this system
    bool ok() const { return error.isEmpty(); }
};

namespace backup {

// systemType: a PowerCab, SB5 or DCC Twin behind the USB interface with memory access; anything else the
// serial PowerPro for the system, consist, hand-held and macro kinds. A combined backup is only known for the
// USB systems.
// A macro backup holds whole macros: all 16 of a small system, or 64 or all 256 of a PowerPro from a macro's
// first byte.
RestoreFile checkRestoreFile(RestoreKind kind, const QString &fileText, nce::SystemKind systemType);

// A raw memory restore file (colon or plain 16-byte lines, as the raw backup writes them): the first line's
// address and the last byte of its last line; error set when no address can be read.
RestoreFile rawRestoreRange(const QString &fileText);
// The lines of a raw restore text from the line of `start` on, so that a restore may begin inside the file.
QString rawRestoreFrom(const QString &fileText, std::uint32_t start);

// The refusal text of a backup file whose address or data cannot be taken, with the error number shown.
QString dataError(int number);

// Whether the two addresses of a combined backup (its first line's, characters 2-5, and the first three digits
// of its last line's) can be read at all, in the order they are read: 6 for a text longer than 32767
// characters, 13 for digits that are not hexadecimal, 5 for a text too short to hold a last line; 0 when both
// can be read (the file may still be refused as not a backup of the connected system).
int comboReadError(const QString &fileText);

// The hand-held cab range of a PowerPro backup as the range window takes it; empty when it is acceptable.
QString cabRangeError(const QString &first, const QString &last);

} // namespace backup
