// The mimic-set file (.lmd): the 16-character header "MorvaneM.....BT.", a signed 32-bit count of diagrams,
// then each diagram as a tagged-value record of 14 elements (12 in files without block data). Parse apart
// from I/O: a file is read whole into new records and every length, count, type and cell value is checked
// before anything is handed back; writing goes through a temporary file so the old file stays whole until the
// new one is complete.
#pragma once

#include "mimic/clsMimic.h"

#include <QByteArray>
#include <QString>

#include <vector>

class MimicFile
{
public:
    static constexpr int HeaderSize = 16;
    static constexpr int MaxDiagrams = 32;
    static constexpr char Header[] = "MorvaneM.....BT.";

    struct ReadResult {
        enum class Status { Ok, OpenFailed, BadHeader, Damaged };
        Status status = Status::Ok;
        int errorNumber =
            0;          // the classic number the message shows: 53 no file, 75 access, 62 ended early, 13 bad value
        QString detail; // what was wrong, for the message
        std::vector<clsMimic> diagrams;
        bool noPaths = false;  // older layout: path codes derived from the element codes
        bool noBlocks = false; // older layout: no block data
        bool ok() const { return status == Status::Ok; }
    };

    struct WriteResult {
        enum class Status { Ok, CannotCreate, WriteFailed, TextTooLong };
        Status status = Status::Ok;
        int errorNumber = 0;
        QString detail;
        bool ok() const { return status == Status::Ok; }
    };

    // A text of the set that the file cannot store as it is: its characters outside Windows-1252 are written
    // as "?".
    struct LostText {
        int diagram = 0; // 1 up
        QString text;
        bool operator==(const LostText &) const = default;
    };
    // The titles, cell texts and block names that would change, in diagram and cell order, each text once.
    static std::vector<LostText> textsNotHeld(const std::vector<clsMimic> &diagrams);

    static ReadResult read(const QString &path);
    static ReadResult parse(const QByteArray &bytes);

    // The bytes of a set as it is saved: current layout, occupied marks cleared, numbers as stored.
    static bool serialise(const std::vector<clsMimic> &diagrams, QByteArray &out);
    static QByteArray serialiseRecord(const clsMimic &m);
    static WriteResult write(const QString &path, const std::vector<clsMimic> &diagrams);
};
