// The byte form of a tagged value in item-list files: a 16-bit type word, then the value; arrays carry
// their dimension count and (count, lower bound) pairs. Little-endian, no padding, Windows-1252 text.
#pragma once

#include "core/TaggedValue.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

class TaggedValueCodec
{
public:
    // Appends the value; fails (and appends nothing) when a text needs more than 65535 bytes.
    static bool write(QByteArray &out, const TaggedValue &value);

    // Reads one value at `pos`, advancing it. Every length and count is checked against the bytes that
    // remain before anything is allocated; on failure `error` says what was wrong and `pos` is undefined.
    static std::optional<TaggedValue> read(const QByteArray &in, qsizetype &pos, QString &error);

    // What a record may hold, checked before its elements are built, so that the memory a read takes stays in
    // proportion to the record's layout and not to counts a damaged file claims.
    struct Limits {
        qint64 maxElements = -1; // values built for non-byte arrays, nested ones included; -1: no limit
        bool bytesOnly = false;  // every array is a byte table: elements of other kinds are read as bytes
        // Texts in arrays within arrays (the function names of item records) repeat from record to record: when
        // given, they are looked up here by their bytes and shared, up to MaxSharedTexts distinct texts.
        QHash<QByteArray, QString> *sharedTexts = nullptr;
    };
    static constexpr qsizetype MaxSharedTexts = 4096;
    static std::optional<TaggedValue> read(const QByteArray &in, qsizetype &pos, QString &error, const Limits &limits);

    static constexpr int MaxDimensions = 8;
    static constexpr int MaxNesting = 4;
};
