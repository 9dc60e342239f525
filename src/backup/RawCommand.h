// The raw command window's entry turned into the string handed to the command server: the count byte, the
// reply descriptor, the command. The count must be the command's length for its opcode and the number of bytes
// typed, so that the server sends exactly what was typed.
#pragma once

#include <QByteArray>
#include <QString>

struct RawCommand {
    QByteArray bytes; // what goes to the server
    QString hex;      // the entry as used (an odd last digit stands as a byte of its own)
    QString error;    // empty when the command may be sent
    bool ok() const { return error.isEmpty(); }
};

namespace backup {

// An empty entry is the station's no-operation, 01 01 80.
RawCommand buildRawCommand(const QString &entry);

// A line of the reply list: reply data bytes 1-16 of the 64-digit record, four groups joined by two blanks.
QString rawReplyLine(const QString &record);

} // namespace backup
