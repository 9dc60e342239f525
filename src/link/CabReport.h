// One cab poll report of the server: the cab number and the record(s) read from the cab's memory.
#pragma once

#include <QList>
#include <QString>
#include <optional>

class CabItemRows;

struct CabRecord {
    int cab = 0;
    QString hex; // the record as hex text, stored in the cab's Loco(0)
    int speed = 0;
    bool longAddress = false;
    int address = 0;
    bool steps128 = false;
    bool forward = false;
    bool headlight = false;
    quint8 functionsLow = 0;

    bool active() const { return speed != 0; }
    // Both address bytes 0: the cab runs no locomotive.
    bool empty() const { return !longAddress && address == 0; }
    // ">1234" for a long address (compared with the extended-address column), ">003" for a short one.
    QString addressKey() const;
    int addressColumn() const { return longAddress ? 4 : 3; }
};

struct CabReport {
    int cab = 0;
    bool twin = false; // the DCC Twin's combined report of cab 0 and cab 1
    QList<CabRecord> records;

    // An ordinary report carries 6 bytes after the cab number; the DCC Twin's cab 1 report carries two
    // 16-byte records. Anything else, or a cab number above 63, is no report.
    static std::optional<CabReport> parse(const QString &text);
};

// Column texts of the item list.
QString formatDirSpeed(bool forward, int speed);
QString formatBitDigits(quint8 bits);

// Applies a report to the cab records and the item list.
void applyCabReport(const CabReport &report, CabItemRows &rows);

class MorvaneState;
// A cab's record as its report left it (the link's cab tables): the record text and whether the cab runs.
void storeCabRecord(MorvaneState &state, int cab, const QString &loco0, bool active);
