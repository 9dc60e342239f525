// One entry per file reader, fed raw bytes as a file would hand them over. Each runs the reader and, when it
// takes the input, checks what it promised: the values it hands back are inside the tables they index, and
// whatever was taken can be written and read again. The result is what was wrong, or empty. The same entries
// run in the normal test suite over seed files and their mutations, and under libFuzzer when that is built.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzz {

struct Target {
    const char *name;
    QString (*run)(const QByteArray &input);
};

QString itemList(const QByteArray &input);
QString mimicSet(const QByteArray &input);
QString aiuAllocation(const QByteArray &input);
QString macroFile(const QByteArray &input);
QString consistBackup(const QByteArray &input);
QString restoreFiles(const QByteArray &input);

inline constexpr Target kTargets[] = {
    {"itemlist", itemList},   {"mimicset", mimicSet},           {"allocation", aiuAllocation},
    {"macrofile", macroFile}, {"consistbackup", consistBackup}, {"restore", restoreFiles},
};

} // namespace fuzz
