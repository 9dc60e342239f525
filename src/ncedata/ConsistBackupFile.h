// Reads a consist backup file (.mbk, consist kind) into consist tables: the text is classified by its length
// (a PowerPro's 96 lines from 0xF500, or a PowerCab / Smart Booster / Twin's 8 lines from 0x0D00), its range
// and every line's address are checked, and the bytes are laid out as the command station holds them. Parsing
// only: the caller reads the file and shows the error.
#pragma once

#include "core/state/ConsistTables.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace ConsistBackupFile {

struct Error {
    QString title;
    QString text;
};

struct Loaded {
    bool powerPro = false;
    std::uint32_t start = 0, end = 0;
    QString text;          // the checked text, cut to its kind's length
    ConsistTables tables;  // status letters "N", or "C" for every consist the file holds
};

struct Result {
    std::optional<Loaded> loaded;
    Error error;
};

Result parse(const QString &text);

// The messages of a file that could not be read.
Error fileError(int number);

} // namespace ConsistBackupFile
