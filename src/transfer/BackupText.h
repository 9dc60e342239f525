// The text of memory backups: the three line forms of .mbk files, the combined .cbk layout, and the reading
// of such text back into bytes, checked whole before anything is written to a command station.
#pragma once

#include "nce/MemoryMap.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

enum class BackupLineForm {
    Line16, // ":" addr, eight groups of a blank and four digits: 47 characters with CR LF
    System, // ":" addr, sixteen groups of a blank and two digits: 55 characters
    Line20, // ":" addr, ten groups of a blank and four digits (20 bytes): 57 characters
    Plain,  // addr, four groups of two blanks and eight digits: 46 characters
};

struct RestoreCheck {
    QByteArray bytes; // one per memory byte, in line order
    QString error;    // empty when the text fits
    bool ok() const { return error.isEmpty(); }
};

namespace backup {

inline constexpr const char *kCrLf = "\r\n";

int bytesPerLine(BackupLineForm form);
int lineLength(BackupLineForm form); // with CR LF

// One line of the form for the bytes given as hex digits (32, or 40 for Line20).
QString line(BackupLineForm form, std::uint32_t address, const QString &hexDigits);

// Lines from start while the address is not above end and not top, taking the data from rawHex; stops early
// when the data run out. raw (when given) receives the same bytes.
QString buildLines(BackupLineForm form, std::uint32_t start, std::uint32_t end, std::uint32_t top,
                   const QString &rawHex, QByteArray *raw = nullptr);

// Addresses of the lines of a combined backup of the system kind (1 PowerCab, 2 SB5, 3 DCC Twin).
QList<std::uint32_t> comboAddresses(nce::SystemKind systemType);
int comboLength(nce::SystemKind systemType);

// The value of exactly `count` hex digits, either case; nothing else is a number here (no sign, no blank, no
// line end), so that every reader of backup text takes the same digits.
std::optional<std::uint32_t> hexNumber(QStringView digits, int count);

// Parses text of one form: every line present, strict layout and hex, addresses contiguous from start.
// Returns the bytes in line order; a refusal names the line and column where the text goes wrong.
RestoreCheck parseLines(const QString &text, BackupLineForm form, std::uint32_t start);

// Checks a restore for the connected system before the first command: the range fits the system and the
// area, the text covers every byte the restore will write.
RestoreCheck checkRestore(const QString &text, nce::MemArea area, nce::SystemKind systemType, std::uint32_t start,
                          std::uint32_t end);

// Checks a combined backup text for the system kind; bytes are the 16 of every line in line order.
RestoreCheck checkCombo(const QString &text, nce::SystemKind systemType);

// The line form a restore of this area uses on this system.
BackupLineForm restoreForm(const QString &text, nce::MemArea area, nce::SystemKind systemType);

// Page bytes of a cab page text (colon or plain lines): offset -> byte, -1 where no line gives it. Nothing when
// no line lies in the page, or when a line is damaged (`error` then says what and where).
std::optional<QList<int>> cabPage(const QString &text, std::uint32_t page, QString *error = nullptr);

} // namespace backup
