#include "items/DemoItemList.h"

namespace {

clsItem loco(const QString &description, int address, quint8 cv29)
{
    clsItem it = clsItem::blankTemplate();
    it.setDescription(description);
    it.setItemType(clsItem::TypeLoco);
    if (address <= 127) {
        it.setMainCV(0, quint8(address));
    } else {
        it.setMainCV(0, 3);
        it.setMainCV(16, quint8(0xC0 | (address >> 8)));
        it.setMainCV(17, quint8(address & 0xFF));
    }
    it.setMainCV(28, cv29);
    return it;
}

QString outputRecord(const QString &name)
{
    return name.leftJustified(24, u' ', true) + QStringLiteral("Not Linked").leftJustified(24);
}

clsItem accessory(const QString &description, int decoderAddress, const QStringList &outputs, const char *flags)
{
    clsItem it = clsItem::blankTemplate();
    it.setDescription(description);
    it.setItemType(clsItem::TypeAccessory);
    it.setItemFlags(QString::fromLatin1(flags));
    it.setMainCV(0, quint8(decoderAddress & 63));
    it.setMainCV(8, quint8((decoderAddress >> 6) & 7));
    for (int i = 0; i < 8; ++i) {
        it.setFunctionName(i, outputRecord(i < outputs.size() ? outputs[i] : QStringLiteral("Output %1").arg(i + 1)));
        // These decoders have four outputs: the others are not in use, or opening the panel would count
        // taking them out of use as a change of the item.
        it.setFunctionCode(i, i < 4 ? 1 : 0);
    }
    it.setFunctionsLow(0x0F);
    return it;
}

} // namespace

std::vector<clsItem> DemoItemList::items()
{
    std::vector<clsItem> list;
    list.push_back(loco(QStringLiteral("GP9 #1752 - Road Switcher"), 3, 6));
    list.push_back(loco(QStringLiteral("SD40-2 #7029 - Mainline"), 7029, 38));
    clsItem tank = loco(QStringLiteral("0-6-0T « Pannier » #9466"), 66, 6);
    tank.setSpeedSteps(128);
    list.push_back(tank);

    clsItem lead = loco(QStringLiteral("F7A #21 - Lead Unit"), 21, 6);
    lead.setItemType(clsItem::TypeMultiple);
    lead.setItemFlags(QStringLiteral("__P_NM0L__"));
    lead.setMainCV(18, 10);
    list.push_back(lead);
    clsItem rear = loco(QStringLiteral("F7B #22 - Rear Unit"), 22, 6);
    rear.setItemType(clsItem::TypeMultiple);
    rear.setItemFlags(QStringLiteral("__P_NM0R__"));
    rear.setMainCV(18, 10 | 0x80);
    list.push_back(rear);

    clsItem consist = clsItem::blankTemplate();
    consist.setDescription(QStringLiteral("Freight Consist 10"));
    consist.setItemType(clsItem::TypeConsist);
    consist.setMainCV(18, 10);
    consist.setMainCV(50, 21); // member slot 0: short address 21
    consist.setMainCV(52, 22); // member slot 1: short address 22
    list.push_back(consist);

    list.push_back(accessory(QStringLiteral("Yard Throat Turnouts"), 1,
                             {QStringLiteral("Yard Entry"), QStringLiteral("Yard Ladder 1"),
                              QStringLiteral("Yard Ladder 2"), QStringLiteral("Engine Spur")},
                             "__P_N00Y__"));
    // Output 1 drives both halves of the station crossover (its second leg is drawn as 3005); output 2, the
    // branch junction, also throws the siding points on output 3.
    clsItem station = accessory(
        QStringLiteral("Station Crossovers"), 2,
        {QStringLiteral("Station Crossover"), QStringLiteral("Branch Junction"), QStringLiteral("Branch Siding")},
        "__P_N00Y__");
    station.setHiddenCV(24, 0x02);
    station.setHiddenCV(25, 0x01);
    station.setHiddenCV(49, 7);
    list.push_back(station);

    clsItem blank = clsItem::blankTemplate();
    blank.setDescription(QStringLiteral("Blank Item #9"));
    list.push_back(blank);
    return list;
}
