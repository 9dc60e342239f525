// Small item lists and fixed dates shared by the report tests.
#pragma once

#include "print/ReportInputs.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>

namespace reporttest {

inline QDate testDate() { return QDate(2026, 12, 14); }

// A locomotive at short address `address` with nothing else set.
inline clsItem loco(const QString &description, int address = 3)
{
    clsItem it;
    it.setDescription(description);
    it.setItemType(clsItem::TypeLoco);
    it.setItemFlags(QStringLiteral("__P__0____"));
    it.setSpeedSteps(28);
    it.setMainCV(0, quint8(address));
    return it;
}

inline clsItem accessory(const QString &description, int outputs, QChar profile = u'0')
{
    clsItem it;
    it.setDescription(description);
    it.setItemType(clsItem::TypeAccessory);
    it.setItemFlags(QStringLiteral("_____0____"));
    it.setFlagAt(6, profile);
    it.setMainCV(0, 1); // decoder address 1
    it.setHiddenCV(113, quint8(outputs));
    return it;
}

// Rows over `items` in file order, every row shown.
inline ItemRows rowsOf(const std::vector<clsItem> &items)
{
    ItemRows r;
    r.items = &items;
    r.itemListFile = QStringLiteral("/home/op/Layout.itl");
    for (size_t i = 0; i < items.size(); ++i) {
        ListRow row;
        row.index = int(i);
        row.text = items[i].Description();
        row.cols[1] =
            items[i].ItemType() == clsItem::TypeAccessory ? QStringLiteral("Access'y") : QStringLiteral("Loco");
        row.cols[2] = QStringLiteral("__P_");
        row.cols[3] = items[i].ItemType() == clsItem::TypeAccessory
                          ? QStringLiteral(">0001")
                          : QStringLiteral(">%1").arg(items[i].MainCV(0), 3, 10, QLatin1Char('0'));
        row.cols[4] = QStringLiteral(" 0000");
        row.cols[5] = QStringLiteral(" ");
        row.cols[6] = items[i].ItemType() == clsItem::TypeAccessory ? QStringLiteral("   ") : QStringLiteral("28 ");
        r.rows.push_back(row);
    }
    return r;
}

// The lines a writer put into a file, without their CR LF.
struct CapturedFile {
    QByteArray bytes;
    QBuffer buffer{&bytes};
    CapturedFile() { buffer.open(QIODevice::WriteOnly); }
    QStringList lines() const
    {
        QStringList l = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
        l.removeLast(); // every line ends with CR LF
        return l;
    }
};

#ifdef MORVANE_PRINT_GOLDEN
// The golden file's bytes; a differing output is left beside the test as <name>.actual to compare.
inline QByteArray golden(const char *name, const QByteArray &actual)
{
    QFile f(QStringLiteral(MORVANE_PRINT_GOLDEN "/") + QLatin1String(name));
    const QByteArray expected = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing golden");
    if (expected != actual) {
        QFile out(QLatin1String(name) + QStringLiteral(".actual"));
        if (out.open(QIODevice::WriteOnly))
            out.write(actual);
    }
    return expected;
}
#endif

} // namespace reporttest
