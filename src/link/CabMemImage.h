// The operating part of one cab's memory page, built from restore text, as a cab memory write sends it.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

struct CabMemImage {
    QByteArray bytes;   // 136 bytes, 140 with the cab allocation bytes
    QString error;      // why no image could be built; empty on success

    bool ok() const { return error.isEmpty(); }

    // `text` holds 16-byte memory lines of the page in the spaced form ("0A20  01020304  ...") or the colon form
    // (":0A20 0102 0304 ..."); `page` is the page's start address. Every line the image needs must be present.
    static CabMemImage build(const QString &text, std::uint16_t page, bool withAllocation);

    // Image bytes of group g (0-16) of the serial write, and the page offset it goes to.
    static std::uint8_t groupOffset(int group);
    static QByteArray groupBytes(const QByteArray &image, int group);
};
