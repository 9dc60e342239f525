#include "items/ItemListFile.h"

#include "items/TaggedValueCodec.h"
#include "platform/WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

using Status = ItemListFile::ReadResult::Status;

ItemListFile::ReadResult damaged(QString detail)
{
    ItemListFile::ReadResult r;
    r.status = Status::Damaged;
    r.errorNumber = 62;
    r.detail = std::move(detail);
    return r;
}

// The CV record's two bound pairs may stand in either order; the data is always page by page, the CV
// index varying fastest. Recognise the page pair by its count and return the table indexed (CV, page).
std::optional<TaggedValue> normalisedCVTable(const TaggedValue &record, int pages)
{
    if (!record.isArray() || record.bounds().size() != 2)
        return std::nullopt;
    const auto b = record.bounds();
    if (b[0].count == pages && b[1].count != pages) {
        // Written as (pages, index): the same bytes, addressed with the pairs swapped.
        TaggedValue t = record.kind() == TaggedValue::Kind::Byte ? TaggedValue::byteArray({b[1], b[0]}, record.bytes())
                                                                 : TaggedValue::array(record.kind(), {b[1], b[0]});
        if (record.kind() != TaggedValue::Kind::Byte)
            t.elements() = record.elements();
        return t;
    }
    return record;
}

} // namespace

ItemListFile::ReadResult ItemListFile::read(const QString &path, int maxItems)
{
    QFile f(path);
    if (!f.exists()) {
        ReadResult r;
        r.status = Status::OpenFailed;
        r.errorNumber = 53;
        r.detail = f.errorString();
        return r;
    }
    // Only a regular file is a list: a device never ends and a pipe waits for a writer.
    if (!QFileInfo(path).isFile()) {
        ReadResult r;
        r.status = Status::OpenFailed;
        r.errorNumber = 75;
        r.detail = QStringLiteral("not a regular file");
        return r;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        ReadResult r;
        r.status = Status::OpenFailed;
        r.errorNumber = 75;
        r.detail = f.errorString();
        return r;
    }
    // Mapping the file spares a copy of a large list; the records are parsed out of it before it is unmapped.
    const qint64 size = f.size();
    if (size > 0) {
        if (uchar *mapped = f.map(0, size)) {
            ReadResult r =
                parse(QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), qsizetype(size)), maxItems);
            f.unmap(mapped);
            return r;
        }
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        ReadResult r;
        r.status = Status::OpenFailed;
        r.errorNumber = 57;
        r.detail = f.errorString();
        return r;
    }
    return parse(bytes, maxItems);
}

ItemListFile::ReadResult ItemListFile::parse(const QByteArray &bytes, int maxItems)
{
    if (bytes.size() < MagicSize || !bytes.startsWith(QByteArrayView(Magic, MagicSize))) {
        ReadResult r;
        r.status = Status::BadMagic;
        return r;
    }
    if (bytes.size() < HeaderSize)
        return damaged(QStringLiteral("the file ends before its item count"));
    const auto stored = qFromLittleEndian<qint32>(bytes.constData() + MagicSize);
    if (stored < 0)
        return damaged(QStringLiteral("the item count %1 is negative").arg(stored));
    const int count = qMin<qint64>(stored, maxItems);

    ReadResult r;
    r.storedCount = stored;
    r.items.reserve(size_t(count));
    qsizetype pos = HeaderSize;
    // Reads item i (counted from 0) at pos; the text of what was wrong, or empty when it was read.
    // The function names of the items, each decoded once and shared by every item that has it.
    QHash<QByteArray, QString> functionNames;
    const auto readItem = [&bytes, &pos, &r, &functionNames](int i) -> QString {
        QString error;
        const auto where = [i](const QString &what) { return QStringLiteral("item %1: %2").arg(i + 1).arg(what); };
        // The value record holds 17 values, four of them short arrays; the CV record is a byte table. Both are
        // checked against that layout before their elements are built.
        TaggedValueCodec::Limits valueLimits;
        valueLimits.maxElements = MaxValueElements;
        valueLimits.sharedTexts = &functionNames;
        const auto values = TaggedValueCodec::read(bytes, pos, error, valueLimits);
        if (!values)
            return where(error);
        if (values->typeWord() != (TaggedValue::ArrayFlag | quint16(TaggedValue::Kind::Tagged)))
            return where(QStringLiteral("the value record is not a value array"));
        TaggedValueCodec::Limits cvLimits;
        cvLimits.bytesOnly = true;
        const auto cvs = TaggedValueCodec::read(bytes, pos, error, cvLimits);
        if (!cvs)
            return where(error);

        // Check the page count against the CV record before the record sizes its table from it.
        const auto pagesValue = values->at(16);
        const auto pages = pagesValue ? pagesValue->toInteger() : std::nullopt;
        if (!pages || *pages < 0)
            return where(QStringLiteral("the index page count is missing or invalid"));
        const int pageCount = *pages + clsItem::FixedPages;
        const auto table = normalisedCVTable(*cvs, pageCount);
        if (!table || table->bounds()[0].count < clsItem::PageSize || table->bounds()[1].count < pageCount)
            return where(QStringLiteral("the CV record cannot hold %1 index pages").arg(*pages));

        clsItem item;
        RecordResult rr = item.setItemData(*values);
        if (!rr.ok())
            return where(rr.message);
        rr = item.setCVData(*table);
        if (!rr.ok())
            return where(rr.message);
        r.items.push_back(std::move(item));
        return {};
    };
    for (int i = 0; i < count; ++i) {
        const QString error = readItem(i);
        if (!error.isEmpty())
            return damaged(error);
    }
    // Items after the counted ones would be dropped by the next save without a word: a file that holds whole
    // items there is read to its end and the list is told; anything else there is damage.
    if (count == stored && pos < bytes.size()) {
        for (int i = count; pos < bytes.size(); ++i) {
            if (i >= maxItems)
                return damaged(QStringLiteral("the file holds more items than its count of %1 and more than a list "
                                              "can hold")
                                   .arg(stored));
            const QString error = readItem(i);
            if (!error.isEmpty())
                return damaged(
                    QStringLiteral("the file holds more than its count of %1 items: %2").arg(stored).arg(error));
        }
        r.warning = QStringLiteral("The file's item count is %1, but it holds %2 items: all %2 have been loaded")
                        .arg(stored)
                        .arg(r.items.size());
    }
    return r;
}

bool ItemListFile::serialise(const std::vector<clsItem> &items, QByteArray &out)
{
    out.clear();
    out.reserve(qsizetype(items.size()) * 1300 + HeaderSize);
    out.append(Magic, MagicSize);
    char count[4];
    qToLittleEndian(qint32(items.size()), count);
    out.append(count, 4);
    for (const auto &item : items) {
        if (!TaggedValueCodec::write(out, item.ItemData()) || !TaggedValueCodec::write(out, item.CVData()))
            return false;
    }
    return true;
}

ItemListFile::WriteResult ItemListFile::write(const QString &path, const std::vector<clsItem> &items)
{
    WriteResult r;
    QByteArray bytes;
    if (!serialise(items, bytes)) {
        r.status = WriteResult::Status::TextTooLong;
        r.detail = QStringLiteral("a text of an item is too long for the file");
        return r;
    }
    const WholeFileResult w = WholeFile::write(path, bytes);
    if (!w.ok()) {
        r.status = w.cannotCreate() ? WriteResult::Status::CannotCreate : WriteResult::Status::WriteFailed;
        r.detail = w.reason;
    }
    return r;
}

clsItem ItemListFile::preparedForSave(const clsItem &item, bool clearCentreZero)
{
    clsItem copy = clsItem::itemCopy(item);
    // Only characters that exist are cleared, so a short flags text keeps its length.
    for (int n = 1; n <= 2 && n <= copy.ItemFlags().size(); ++n)
        copy.setFlagAt(n, u'_');
    copy.setController(0);
    copy.setHeadlight(false);
    if (copy.ItemType() != clsItem::TypeAccessory) {
        copy.setFunctionsLow(0);
        copy.setFunctionsHigh(0);
    }
    copy.setForward(true);
    copy.setSpeed(0);
    if (clearCentreZero)
        copy.setCentreZero(false);
    return copy;
}
