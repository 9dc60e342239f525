// Where a finished backup goes: the name offered in the save dialog, the line form of its text, the message
// shown when it is saved, and the files written (whole or not at all).
#pragma once

#include "nce/MemoryMap.h"
#include "transfer/BackupText.h"

#include <QByteArray>
#include <QString>

namespace backupsave {

// Today's date as backup names carry it: dd-MMM-yy in the C locale.
QString dateText();

struct AreaBackup {
    QString fileName;    // offered in the save dialog
    BackupLineForm form; // the lines of the text
    QString savedText;   // the message once the file is written
};

// The backup of an area of the system: `usb` for a system behind the NCE USB interface. The macro and
// hand-held backups take the name their menus chose (`chosenName`).
AreaBackup areaBackup(nce::MemArea area, bool usb, nce::SystemKind kind, const QString &date,
                      const QString &chosenName);

// The combined backup: the file name offered and the system's name in its captions and messages.
QString comboFileName(nce::SystemKind kind, const QString &date);
QString comboSystemName(nce::SystemKind kind);

// Writes the data to the path whole or not at all; the error shown, empty when written.
QString writeFile(const QString &path, const QByteArray &data);
// Writes a backup text and its raw bytes as one: both files are replaced, or neither changes.
QString writeWithRawBytes(const QString &path, const QByteArray &text, const QString &rawPath, const QByteArray &raw);

// The raw bytes of a memory backup sit beside its text under the same base name ("bin"), never over it.
QString rawBytesPath(const QString &textPath);

} // namespace backupsave
