// The item-list file (.itl working lists, .ita archives; one format): the magic "MorvaneW", a signed
// 32-bit item count, then each item's value record and CV record as tagged values.
#pragma once

#include "core/clsItem.h"

#include <QByteArray>
#include <QString>

#include <vector>

class ItemListFile
{
public:
    static constexpr char Magic[] = "MorvaneW";
    static constexpr int MagicSize = 8;
    static constexpr int HeaderSize = 12;
    // Values a value record may build: its 17 values and their short arrays, with room to spare.
    static constexpr qint64 MaxValueElements = 1024;

    struct ReadResult {
        enum class Status { Ok, OpenFailed, BadMagic, Damaged };
        Status status = Status::Ok;
        int errorNumber = 0; // the classic error number for the message: 53, 75, 57, 62
        QString detail;      // what was wrong, for the message
        std::vector<clsItem> items;
        qint32 storedCount = 0; // the count as the file gives it, before clipping
        QString warning;        // the list was read, but the user must hear of something (the count was short)
        bool ok() const { return status == Status::Ok; }
    };

    struct WriteResult {
        enum class Status { Ok, CannotCreate, WriteFailed, TextTooLong };
        Status status = Status::Ok;
        QString detail;
        bool ok() const { return status == Status::Ok; }
    };

    // Reads a whole file into new records. Nothing is returned unless every counted item (up to
    // maxItems; the rest of the file is not read) was read and checked. Whole items after a count that was
    // too small are read as well, with a warning; any other bytes there make the file damaged.
    static ReadResult read(const QString &path, int maxItems);
    static ReadResult parse(const QByteArray &bytes, int maxItems);

    // The file's bytes for items already prepared for saving.
    static bool serialise(const std::vector<clsItem> &items, QByteArray &out);
    // Writes through a temporary file: the old file stays whole until the new one is complete.
    static WriteResult write(const QString &path, const std::vector<clsItem> &items);

    // A copy of an item without its run-time state: flags 1-2 cleared, no controller, headlight off,
    // functions off (an accessory keeps its output states), forward at speed 0; with clearCentreZero
    // (Save Checked) also the centre-zero dial off.
    static clsItem preparedForSave(const clsItem &item, bool clearCentreZero);
};
