/*
 * Turns a file-layer error number into a message and title in three groups: name or access faults
 * and device faults get fixed text under `knownTitle`, and any other number gets the command's
 * `otherText` followed by that number.
 */
#include "platform/FileErrorText.h"

FileErrorMessage fileErrorMessage(int number, const FileErrorWording &wording)
{
    switch (number) {
    case 52:
    case 54:
    case 55:
    case 58:
    case 59:
    case 74:
    case 75:
    case 76: {
        const QString text = QStringLiteral("Bad Filename or Cannot Access Selected File");
        // With `numbered` set, 52 reads "Error 52", a CRLF line break, then the fixed text.
        return {wording.numbered ? QStringLiteral("Error %1\r\n").arg(number) + text : text, wording.knownTitle};
    }
    case 57:
    case 61:
    case 62:
    case 63:
    case 67:
    case 68:
    case 70:
    case 71:
        return {wording.saving ? QStringLiteral("Device I/O Error or Disk Full") : QStringLiteral("Device I/O Error"),
                wording.knownTitle};
    default:
        return {wording.otherText + QString::number(number), wording.otherTitle};
    }
}
