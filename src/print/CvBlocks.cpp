#include "print/CvBlocks.h"

#include "cveditor/CvCatalogue.h"
#include "print/ReportFormat.h"

using namespace report;

namespace CvBlocks {

namespace {

bool isAccessory(const clsItem &item) { return item.ItemType() == clsItem::TypeAccessory; }
bool isQsi(const clsItem &item) { return item.profile() == u'3'; }
// Index page of blocks 4-11 (1-4), 0 for the others.
int indexPage(int block) { return block >= 4 ? (block - 2) / 2 : 0; }
bool high(int block) { return block % 2 == 1; }

int lowList(QChar p, int block)
{
    const int k = indexPage(block);
    switch (p.unicode()) {
    case '0':
        return block == 0 ? 0 : 4;
    case '1':
        return block == 0 ? 6 : block == 2 ? 34 : 34 + 2 * k;
    case '2':
        return 5;
    case '3':
        return block == 0 ? 11 : block == 2 ? 10 : (k < 4 ? 10 + 2 * k : 42);
    case '4':
        return 8;
    case '5':
        return 10;
    case '6':
        return block == 0 ? 18 : block == 2 ? 20 : (k < 4 ? 20 + 2 * k : 44);
    case '7':
        return 28;
    case '8':
        return 30;
    case '9':
        return 32;
    case ':':
        return 34;
    case ';':
        return block == 0 ? 46 : 48;
    case 'Q':
        return 51;
    default:
        return 0;
    }
}

int highList(QChar p, int block)
{
    const int k = indexPage(block);
    switch (p.unicode()) {
    case '0':
        return 4;
    case '1':
        return block == 1 ? 7 : block == 3 ? 35 : 35 + 2 * k;
    case '2':
        return 4;
    case '3':
        return block == 1 ? 50 : block == 3 ? 11 : (k < 4 ? 11 + 2 * k : 43);
    case '4':
        return 9;
    case '5':
        return 4;
    case '6':
        return block == 1 ? 19 : block == 3 ? 21 : (k < 4 ? 21 + 2 * k : 45);
    case '7':
        return 29;
    case '8':
        return 31;
    case '9':
        return 33;
    case ':':
        return 35;
    case ';':
        return block == 1 ? 47 : 49;
    case 'L':
        return 52;
    default:
        return 4;
    }
}

} // namespace

bool textApplies(const clsItem &item, int block)
{
    if (isAccessory(item))
        return block == 0 && !item.isManual();
    if (block <= 1)
        return true;
    if (block <= 3) {
        const QChar p = item.profile();
        return p == u'0' || p == u'6' || p == u';';
    }
    return item.IndexPages() >= indexPage(block);
}

bool csvApplies(const clsItem &item, int block, bool lightItBaseDone)
{
    const bool acc = isAccessory(item);
    if (block == 0)
        return !item.isManual();
    if (block == 1)
        return !acc || (item.isLightIt() && !lightItBaseDone);
    if (block <= 3) {
        const QChar p = item.profile();
        return !acc && (p == u'0' || p == u'6' || p == u';');
    }
    return item.IndexPages() >= indexPage(block);
}

int effectiveBlock(const clsItem &item, int block) { return block == 0 && item.isLightIt() ? 1 : block; }

int catalogueList(const clsItem &item, int block)
{
    const QChar p = item.profile();
    if (isAccessory(item) && p == u'0' && !high(block))
        return 1;
    return high(block) ? highList(p, block) : lowList(p, block);
}

int value(const clsItem &item, int block, int row)
{
    const int offset = high(block) ? 128 : 0;
    if (block <= 1)
        return item.MainCV(row + offset);
    if (block <= 3)
        return item.ExtCV(row + offset);
    const int page = indexPage(block);
    return page <= item.IndexPages() ? item.IndexCV(page, row + offset) : 0;
}

bool isQsiIndexed(const clsItem &item, int block) { return isQsi(item) && block >= 4; }

QString title(const clsItem &item, int block)
{
    if (isAccessory(item))
        return item.isLightIt() ? QStringLiteral("Accessory CV-Block (CVs 129 - 256)")
                                : QStringLiteral("Accessory CV-Block (CVs 001 - 128)");
    switch (block) {
    case 0:
        return QStringLiteral("CV-Block Base Low (CVs 001 - 128)");
    case 1:
        return QStringLiteral("CV-Block Base High (CVs 129 - 256)");
    case 2:
        return QStringLiteral("CV-Block Extended Low (CVs 0.257 - 0.384)");
    case 3:
        return QStringLiteral("CV-Block Extended High (CVs 0.385 - 0.512)");
    default:
        break;
    }
    const int k = indexPage(block);
    if (isQsi(item))
        return high(block) ? QStringLiteral("CV-Block Quantum %1 High (CVs 129 - 256)").arg(k)
                           : QStringLiteral("CV-Block Quantum %1 Low (CVs 001 - 128)").arg(k);
    return high(block) ? QStringLiteral("CV-Block Indexed %1 High (CVs %1.385 - %1.512)").arg(k)
                       : QStringLiteral("CV-Block Indexed %1 Low (CVs %1.257 - %1.384)").arg(k);
}

QString columnHeading(const clsItem &item, int block)
{
    if (isQsiIndexed(item, block))
        return QStringLiteral("CV-No Quantum     Description") + blanks(39) + QStringLiteral("Dec Binary");
    return QStringLiteral("CV-No Description") + blanks(51) + QStringLiteral("Dec Binary");
}

QString nameColumn(const QString &name, int w)
{
    if (name.size() < w + 3)
        return name.leftJustified(w + 3, u' ');
    return name.left(w) + QStringLiteral(".. ");
}

QString quantumReference(const CvCatalogue &catalogue, int list, int row)
{
    const qint32 d = catalogue.cvValue(list, row + 1);
    if (d == 0)
        return blanks(12);
    const auto q = CvCatalogue::splitQsi(d);
    return fit(QStringLiteral("%1.%2.%3").arg(q.targetCV).arg(q.cv49).arg(q.cv50), 12);
}

static int cvNumber(int block, int row) { return row + 1 + (block <= 1 ? block * 128 : 256 + (high(block) ? 128 : 0)); }

QString textRow(const clsItem &item, int block, int row, const CvCatalogue &catalogue)
{
    const int b = effectiveBlock(item, block);
    const int list = catalogueList(item, b);
    const bool qsi = isQsiIndexed(item, b);
    QString number;
    if (b <= 1 || qsi)
        number = u' ' + zeros(qsi ? row + 1 : cvNumber(b, row), 3) + QStringLiteral("  ");
    else
        number = QString::number(indexPage(b)) + u'.' + zeros(cvNumber(b, row), 3) + u' ';
    QString line = number;
    if (qsi)
        line += quantumReference(catalogue, list, row);
    const int v = value(item, b, row);
    line += nameColumn(catalogue.cvName(list, row + 1), qsi ? 47 : 59) + zeros(v, 3) + u' ' + byteToBits(v, u':');
    return line;
}

QString csvRow(const clsItem &item, int block, int row, const CvCatalogue &catalogue)
{
    static const char *const prefixes[] = {"BSL-", "BSH-", "EXL-", "EXH-", "X1L-", "X1H-",
                                           "X2L-", "X2H-", "X3L-", "X3H-", "X4L-", "X4H-"};
    const int b = effectiveBlock(item, block);
    const int list = catalogueList(item, b);
    const bool qsi = isQsiIndexed(item, b);
    QString prefix = QLatin1String(prefixes[b]);
    if (qsi)
        prefix[0] = u'Q';
    QString number;
    if (b <= 3)
        number = QStringLiteral(" 0-") + zeros(cvNumber(b, row), 3);
    else if (qsi)
        number = quantumReference(catalogue, list, row);
    else
        number = u' ' + QString::number(indexPage(b)) + u'-' + zeros(cvNumber(b, row), 3);
    const int v = value(item, b, row);
    QString name = nameColumn(catalogue.cvName(list, row + 1), 59);
    name.replace(u',', u'+');
    return prefix + zeros(row + 1, 3) + u',' + number + u',' + csvField(name) + u',' + zeros(v, 3) +
           QStringLiteral(", ") + byteToBits(v, u'-');
}

} // namespace CvBlocks
