#include "items/AccessoryTables.h"

#include "core/MorvaneState.h"
#include "items/AccessoryOutputs.h"

namespace {
const QString kNotLinked = QStringLiteral("Not Linked              ");
} // namespace

AccessoryTables::AccessoryTables(MorvaneState &shared)
    : TurnoutTable(shared.turnoutsOwned().TurnoutTable), OutputNames(shared.turnoutsOwned().OutputNames),
      LinkNames(shared.turnoutsOwned().LinkNames), TurnoutStates(shared.turnoutsOwned().TurnoutStates),
      bDupAcsyAddr(shared.itemsOwned().bDupAcsyAddr)
{
}

void AccessoryTables::reset()
{
    for (int a = 0; a < Addresses; ++a) {
        auto &e = TurnoutTable[size_t(a)];
        e[Flags] = 0;
        e[Owner] = 0;
        e[Link] = 0;
        OutputNames[size_t(a)].clear();
        LinkNames[size_t(a)].clear();
    }
    bDupAcsyAddr = false;
}

bool AccessoryTables::stateBit(int address) const
{
    if (address < 1 || address > Addresses)
        return false;
    return (TurnoutStates[size_t((address - 1) / 8)] >> ((address - 1) % 8)) & 1;
}

void AccessoryTables::setStateBit(int address, bool normal)
{
    if (address < 1 || address > Addresses)
        return;
    quint8 &b = TurnoutStates[size_t((address - 1) / 8)];
    const quint8 mask = quint8(1u << ((address - 1) % 8));
    b = normal ? quint8(b | mask) : quint8(b & ~mask);
}

bool AccessoryTables::place(clsItem &item, int itemNumber, bool bLoadedTurn)
{
    const AccessoryOutputs outputs = AccessoryOutputs::of(item);
    bool widened = false;
    if (!bLoadedTurn && !item.outputsSetUp() && outputs.count > 0)
        item.setFunctionsLow(0);
    for (int n = 0; n < outputs.count; ++n) {
        const int a = outputs.address[size_t(n)];
        // Decoder address 0 puts outputs 1-3 below address 0; they have no place in the tables.
        if (!AccessoryOutputs::isValidAddress(a))
            continue;
        auto &entry = TurnoutTable[size_t(a)];
        std::array<quint16, Words> e;
        for (int w = 0; w < Words; ++w)
            e[size_t(w)] = quint16(entry[size_t(w)]);
        const quint8 link = AccessoryOutputs::hiddenCv(item, 25 + n);
        if (e[Owner] != 0)
            bDupAcsyAddr = true;
        e[Owner] = quint16(itemNumber);
        e[Flags] = quint16((e[Flags] & ~0x7Fu) | quint16(n) | quint16((link & 7) * 4096));
        if (link & 0x20)
            e[Flags] |= 0x80;
        if ((link & 1) && !(link & 2))
            e[Link] = quint16(AccessoryOutputs::hiddenCv(item, 65 + n) * 256 + AccessoryOutputs::hiddenCv(item, 49 + n));

        bool normal;
        const quint8 bit = quint8(1u << n);
        if (bLoadedTurn) {
            normal = stateBit(a);
            item.setFunctionsLow(normal ? quint8(item.FunctionsLow() | bit) : quint8(item.FunctionsLow() & ~bit));
        } else {
            normal = (item.FunctionsLow() & bit) != 0;
            setStateBit(a, normal);
        }
        e[Flags] = normal ? quint16(e[Flags] | 0x300) : quint16(e[Flags] & ~0x300u);

        if (link & 2) {
            const bool set = (e[Flags] & 0x300) == 0x300;
            const bool linkSet = (link & 4) ? !set : set;
            e[Link] |= linkSet ? 0x1800 : 0;
        }

        QString record = item.FunctionName(n);
        if (record.size() < 48) {
            QString wide = record + QString(48 - record.size(), u' ');
            wide.replace(24, 24, kNotLinked);
            item.setFunctionName(n, wide);
            record = wide;
            widened = true;
        }
        OutputNames[size_t(a)] = record.left(7) == QLatin1String("Output ")
                                     ? QStringLiteral("Item #%1 - %2").arg(itemNumber).arg(record.left(8))
                                     : record.left(24).trimmed();
        LinkNames[size_t(a)] = record.mid(24, 7) == QLatin1String("Linked ")
                                   ? QStringLiteral("Item #%1 - %2").arg(itemNumber).arg(record.mid(24, 8))
                                   : record.mid(24, 24).trimmed();
        if (item.isManual())
            e[Flags] |= 0x40;
        for (int w = 0; w < Words; ++w)
            entry[size_t(w)] = int16_t(e[size_t(w)]);
    }
    return widened;
}

QString AccessoryTables::FormatOutputStates(const clsItem &item) const
{
    const AccessoryOutputs o = AccessoryOutputs::of(item);
    QString s(8, u'_');
    for (int i = 0; i < o.count; ++i)
        s[i] = stateBit(o.address[size_t(i)]) ? QChar(u'0') : QChar(u'1' + i);
    return s;
}
