#include "items/ItemFormat.h"

#include "items/AccessoryOutputs.h"
#include "items/AccessoryTables.h"

namespace {

quint8 cv(const clsItem &item, int number) { return item.MainCV(number - 1); }
QString digits(int v, int width) { return QString::number(v).rightJustified(width, u'0'); }

QString shortAddress(const clsItem &item) { return digits(cv(item, 1), 3); }
QString longAddress(const clsItem &item)
{
    const int a = (cv(item, 17) & 63) * 256 + cv(item, 18);
    return a > 9999 ? QStringLiteral("====") : digits(a, 4);
}
QString consistAddress(const clsItem &item) { return digits(cv(item, 19) & 127, 3); }

bool isLocoLike(const clsItem &item)
{
    return item.ItemType() == clsItem::TypeLoco || item.ItemType() == clsItem::TypeNone;
}

} // namespace

const QStringList &ItemFormat::headers()
{
    static const QStringList h = {QStringLiteral("Description"), QStringLiteral("Type"),   QStringLiteral("Flags"),
                                  QStringLiteral("PrAddr"),      QStringLiteral("ExAddr"), QStringLiteral("Controller"),
                                  QStringLiteral("SpSts"),       QStringLiteral("Speed"),  QStringLiteral("FL"),
                                  QStringLiteral("Funct 1-8")};
    return h;
}

QStringList ItemFormat::widestTexts(int column)
{
    switch (column) {
    case Type:
        return {QStringLiteral("Mult'Lead"), QStringLiteral("Mult'Rear"), QStringLiteral("Mult'Mid"),
                QStringLiteral("Access'y"), QStringLiteral("Consist")};
    case Flags:
        return {QStringLiteral("_____"), QStringLiteral("__P__")};
    case PrAddr:
    case ExAddr:
        return {QStringLiteral(">0000"), QStringLiteral("=0000"), QStringLiteral(" ====")};
    case Controller:
        return {QStringLiteral("HH 00 Wh"), QStringLiteral("HH 00 Gy"), QStringLiteral("CS 00"),
                QStringLiteral("NC 00")};
    case SpSts:
        return {QStringLiteral("128")};
    case Speed:
        return {FormatDirSpeed(false, 128), FormatDirSpeed(true, 128)};
    case FL:
        return {QStringLiteral("L")};
    case Funct:
        return {QStringLiteral("12345678"), QStringLiteral("GYR____A"), QStringLiteral("RGY_0F_S")};
    default:
        return {};
    }
}

QString ItemFormat::FormatBitDigits(quint8 value)
{
    QString s(8, u'_');
    for (int n = 0; n < 8; ++n) {
        if (value & (1u << n))
            s[n] = QChar(u'1' + n);
    }
    return s;
}

QString ItemFormat::FormatDirSpeed(bool forward, qint16 speed)
{
    const int shown = speed == 1 ? 0 : speed;
    return (forward ? QStringLiteral("F ") : QStringLiteral("R ")) +
           (shown < 0 ? QString::number(shown) : digits(shown, 3)) + u' ';
}

QString ItemFormat::typeText(const clsItem &item)
{
    if (item.ItemType() == clsItem::TypeMultiple) {
        const QChar pos = item.positionMark();
        return pos == u'L'   ? QStringLiteral("Mult'Lead")
               : pos == u'R' ? QStringLiteral("Mult'Rear")
                             : QStringLiteral("Mult'Mid");
    }
    return item.ItemType();
}

QString ItemFormat::iconKey(const clsItem &item)
{
    const QString &t = item.ItemType();
    if (t == clsItem::TypeLoco)
        return QStringLiteral("Loco");
    if (t == clsItem::TypeConsist)
        return QStringLiteral("Consist");
    if (t == clsItem::TypeMultiple) {
        const QChar pos = item.positionMark();
        return pos == u'L'   ? QStringLiteral("MultLead")
               : pos == u'R' ? QStringLiteral("MultRear")
                             : QStringLiteral("Multiple");
    }
    if (t == clsItem::TypeAccessory)
        return QStringLiteral("Accessory");
    if (t == clsItem::TypeNone)
        return QStringLiteral("Dunmere");
    return QString();
}

QString ItemFormat::flagsText(const clsItem &item) { return item.ItemFlags().left(3) + item.ItemFlags().mid(8, 2); }

QString ItemFormat::prAddrText(const clsItem &item)
{
    const bool longAddr = cv(item, 29) & 32;
    const QString &t = item.ItemType();
    if (t == clsItem::TypeMultiple)
        return longAddr ? u'=' + consistAddress(item) : u'>' + shortAddress(item);
    if (t == clsItem::TypeConsist)
        return u'>' + consistAddress(item);
    if (t == clsItem::TypeAccessory) {
        const QString d = digits(AccessoryOutputs::of(item).decoderAddress, 4);
        return ((cv(item, 29) & 64) ? u' ' : u'>') + d;
    }
    if (isLocoLike(item))
        return (longAddr ? u' ' : u'>') + shortAddress(item);
    return QStringLiteral(" ");
}

QString ItemFormat::exAddrText(const clsItem &item)
{
    const bool longAddr = cv(item, 29) & 32;
    const QString &t = item.ItemType();
    if (t == clsItem::TypeMultiple)
        return longAddr ? u'>' + longAddress(item) : u'=' + consistAddress(item);
    if (t == clsItem::TypeConsist)
        return QStringLiteral(" ");
    if (t == clsItem::TypeAccessory) {
        const int a = AccessoryOutputs::shownOutputAddress(item);
        return ((cv(item, 29) & 64) ? u'>' : u' ') + (a < 0 ? QString::number(a) : digits(a, 4));
    }
    if (isLocoLike(item))
        return (longAddr ? u'>' : u' ') + longAddress(item);
    return QStringLiteral(" ");
}

QString ItemFormat::controllerText(const clsItem &item)
{
    static const QString colours = QStringLiteral("RdYeGnBuViGyWhBk");
    const QChar held = item.heldMark();
    const int c = item.Controller();
    if (held == u'A') {
        if (c >= 8 && c <= 15)
            return QStringLiteral("HH %1 %2").arg(digits(c - 7, 2), colours.mid((c - 8) * 2, 2));
        if (c >= 17 && c <= 31)
            return QStringLiteral("CS ") + digits(c - 16, 2);
        if (c >= 32)
            return QStringLiteral("NC ") + digits(c - 32, 2);
    } else if (held == u'C' && c >= 33) {
        return QStringLiteral("nc ") + digits(c - 32, 2);
    }
    return QStringLiteral(" ");
}

QString ItemFormat::speedStepsText(const clsItem &item)
{
    const QString &t = item.ItemType();
    if (t == clsItem::TypeLoco || t == clsItem::TypeMultiple)
        return QString::number(item.SpeedSteps()).rightJustified(3, u' ');
    return QStringLiteral("   ");
}

QString ItemFormat::speedText(const clsItem &item)
{
    const QString &t = item.ItemType();
    if (t == clsItem::TypeLoco || t == clsItem::TypeMultiple || t == clsItem::TypeConsist)
        return FormatDirSpeed(item.Forward(), item.Speed());
    return QStringLiteral(" ");
}

QString ItemFormat::headlightText(const clsItem &item)
{
    if (item.ItemType() == clsItem::TypeAccessory)
        return QStringLiteral(" ");
    return item.Headlight() ? QStringLiteral("L") : QStringLiteral("_");
}

QString ItemFormat::lightItText(const clsItem &item)
{
    static const QString aspects = QStringLiteral("__R_Y_G____r_y_g___YR_Yr_yRG_RG_rg_RGY_Gy_gY_GYRgyr___");
    const int mode = AccessoryOutputs::hiddenCv(item, 121);
    if (mode == 4) {
        const int s = AccessoryOutputs::hiddenCv(item, 123);
        // CV(145 + s) lies beyond the main page for s above 111; such an aspect selects no letters.
        const int v = 144 + s < clsItem::PageSize ? item.MainCV(144 + s) : 18;
        const QString letters = v < 18 ? aspects.mid(v * 3, 3) : QString();
        return letters + u'_' + QString::number(s, 16).toUpper().rightJustified(2, u'0') + QStringLiteral("_S");
    }
    QString s;
    if (mode == 1)
        s = QStringLiteral("_______L");
    else if (mode == 2)
        s = QStringLiteral("_______A");
    else
        return QString(8, u'_');
    const int lamps = AccessoryOutputs::hiddenCv(item, 122);
    const QString gyr = QStringLiteral("GYR");
    for (int k = 0; k < 3; ++k)
        s[k] = (lamps & (1 << k)) ? gyr[k] : QChar(u'_');
    return s;
}

QString ItemFormat::functText(const clsItem &item, const AccessoryTables &tables)
{
    if (item.ItemType() != clsItem::TypeAccessory) {
        // An on-screen throttle keeps the NCE function groups: F1-F4 in bits 0-3 of the low byte (bit 4 is the
        // headlight), F5-F8 in bits 0-3 of the high byte. A cab report keeps F1-F8 in the low byte.
        const int ctl = item.Controller();
        if (ctl >= 16 && ctl <= 31)
            return FormatBitDigits(quint8((item.FunctionsLow() & 0x0F) | ((item.FunctionsHigh() & 0x0F) << 4)));
        return FormatBitDigits(item.FunctionsLow());
    }
    if (item.isLightIt())
        return lightItText(item);
    return tables.FormatOutputStates(item);
}
