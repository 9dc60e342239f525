// What the engines know of one cab-bus address: the fields of the cab record that they read and write.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>

struct NceCabData {
    QString CabType = QStringLiteral("u");
    bool Detected = false;
    bool Active = false;
    bool Allocated = false;
    bool Scanned = false;
    bool DataLoaded = false;
    QString CabParams;
    int RecallDepth = 2;
    std::uint8_t BellHornFunction = 0;
    std::uint8_t AnalogHorn = 0;
    std::uint8_t AnalogAux = 0;
    std::uint8_t AnalogBias = 0;
    QByteArray MemoryPage; // the cab's 256-byte memory page as last read; empty until a read
    std::array<QString, 6> Loco = [] {
        std::array<QString, 6> a;
        a.fill(QString(36, QLatin1Char('0')));
        return a;
    }();
};
