// The message a file command shows for a file-layer error number. Every command groups the numbers alike (a name
// or access fault, a device fault, anything else); the wording of each group is the command's own.
#pragma once

#include <QString>

struct FileErrorWording {
    bool saving = false;  // a device fault reads "Device I/O Error or Disk Full" instead of "Device I/O Error"
    bool numbered = true; // a name or access fault opens with "Error " and the number on a line of its own
    QString knownTitle;   // the title of the name, access and device faults
    QString otherText;    // any other number: this text, then the number
    QString otherTitle;
};

struct FileErrorMessage {
    QString text;
    QString title;
};

FileErrorMessage fileErrorMessage(int number, const FileErrorWording &wording);
