#include "core/clsItem.h"

#include <stdexcept>
#include <type_traits>

namespace {

constexpr int kElementFlag = 12;
constexpr int kElementOption = 13;
constexpr int kElementCode = 14;
constexpr int kElementName = 15;
constexpr int kElementIndexPages = 16;

void checkSlot(int i)
{
    if (i < 0 || i > 7)
        throw std::out_of_range("item member index outside 0-7");
}

template <typename T, typename Fn>
TaggedValue typedArray(TaggedValue::Kind kind, const std::array<T, 8> &values, Fn make)
{
    TaggedValue a = TaggedValue::array(kind, {TaggedValue::Bound{8, 0}});
    for (size_t i = 0; i < 8; ++i) {
        if constexpr (std::is_same_v<T, quint8>)
            a.bytes()[qsizetype(i)] = char(values[i]);
        else
            a.elements()[i] = make(values[i]);
    }
    return a;
}

const QByteArray &blankCVTable()
{
    static const QByteArray zeros(clsItem::PageSize * clsItem::FixedPages, '\0');
    return zeros;
}

QString widenFlags(const QString &flags)
{
    // Lists of earlier releases carried 4 or 7 status letters.
    if (flags.size() == 4)
        return flags + QStringLiteral("N00___");
    if (flags.size() == 7)
        return flags + QStringLiteral("___");
    return flags;
}

} // namespace

// The CV table of a new record is one shared block of zeros until the record's first write to it: a record read
// from a file takes its table from the file and never writes the zeros.
clsItem::clsItem() : m_cv(blankCVTable()) {}

clsItem clsItem::blankTemplate()
{
    static const std::array<quint8, 8> codes{1, 3, 1, 3, 1, 2, 0, 2};
    clsItem item;
    item.setDescription(QStringLiteral("Blank Item"));
    item.setItemType(TypeNone);
    item.setItemFlags(QStringLiteral("__P_N00___"));
    item.setSpeedSteps(28);
    item.setForward(true);
    for (int i = 0; i < 8; ++i) {
        item.setFunctionName(i, QStringLiteral("Function - F%1").arg(i + 1));
        item.setFunctionCode(i, codes[size_t(i)]);
    }
    return item;
}

clsItem clsItem::itemCopy(const clsItem &source)
{
    clsItem copy;
    // A record that unpacked its own arrays cannot fail; the result only matters for outside input.
    copy.setItemData(source.ItemData());
    copy.setCVData(source.CVData());
    return copy;
}

void clsItem::setFlagAt(int n, QChar c)
{
    if (n < 1)
        return;
    while (m_itemFlags.size() < n)
        m_itemFlags.append(u'_');
    m_itemFlags[n - 1] = c;
}

bool clsItem::FunctionFlag(int i) const
{
    checkSlot(i);
    return m_functionFlag[size_t(i)];
}

void clsItem::setFunctionFlag(int i, bool v)
{
    checkSlot(i);
    m_functionFlag[size_t(i)] = v;
}

qint16 clsItem::OptionValue(int i) const
{
    checkSlot(i);
    return m_optionValue[size_t(i)];
}

void clsItem::setOptionValue(int i, qint16 v)
{
    checkSlot(i);
    m_optionValue[size_t(i)] = v;
}

quint8 clsItem::FunctionCode(int i) const
{
    checkSlot(i);
    return m_functionCode[size_t(i)];
}

void clsItem::setFunctionCode(int i, quint8 v)
{
    checkSlot(i);
    m_functionCode[size_t(i)] = v;
}

const QString &clsItem::FunctionName(int i) const
{
    checkSlot(i);
    return m_functionName[size_t(i)];
}

void clsItem::setFunctionName(int i, const QString &v)
{
    checkSlot(i);
    m_functionName[size_t(i)] = v;
}

void clsItem::setIndexPages(qint16 v)
{
    if (v < 0)
        throw std::out_of_range("negative IndexPages");
    m_indexPages = v;
    resizeCVTable();
}

void clsItem::resizeCVTable()
{
    // Pages are whole 256-byte blocks, so keeping the shared pages is keeping the common prefix.
    const qsizetype size = qsizetype(PageSize) * pageCount();
    // A resize to the same size would still copy a table shared with another record.
    if (m_cv.size() != size)
        m_cv.resize(size, '\0');
}

quint8 clsItem::cvAt(int index, int page) const
{
    if (index < 0 || index >= PageSize || page < 0 || page >= pageCount())
        throw std::out_of_range("CV index outside the table");
    return quint8(m_cv[qsizetype(page) * PageSize + index]);
}

char &clsItem::cvRef(int index, int page)
{
    if (index < 0 || index >= PageSize || page < 0 || page >= pageCount())
        throw std::out_of_range("CV index outside the table");
    return m_cv[qsizetype(page) * PageSize + index];
}

TaggedValue clsItem::ItemData() const
{
    std::vector<TaggedValue> e;
    e.reserve(ItemDataElements);
    e.push_back(TaggedValue::text(m_description));
    e.push_back(TaggedValue::text(m_itemType));
    e.push_back(TaggedValue::text(m_itemFlags));
    e.push_back(TaggedValue::boolean(m_deleted));
    e.push_back(TaggedValue::integer(m_controller));
    e.push_back(TaggedValue::boolean(m_centreZero));
    e.push_back(TaggedValue::integer(m_speedSteps));
    e.push_back(TaggedValue::boolean(m_headlight));
    e.push_back(TaggedValue::byte(m_functionsLow));
    e.push_back(TaggedValue::byte(m_functionsHigh));
    e.push_back(TaggedValue::boolean(m_forward));
    e.push_back(TaggedValue::integer(m_speed));
    e.push_back(typedArray(TaggedValue::Kind::Boolean, m_functionFlag, TaggedValue::boolean));
    e.push_back(typedArray(TaggedValue::Kind::Integer, m_optionValue, TaggedValue::integer));
    e.push_back(typedArray(TaggedValue::Kind::Byte, m_functionCode, TaggedValue::byte));
    e.push_back(typedArray(TaggedValue::Kind::Text, m_functionName, TaggedValue::text));
    e.push_back(TaggedValue::integer(m_indexPages));
    return TaggedValue::tuple(std::move(e));
}

RecordResult clsItem::setItemData(const TaggedValue &data)
{
    auto element = [&](int n) { return data.element(n); };
    auto where = [](int n) { return QStringLiteral("ItemData element %1").arg(n); };

    // Unpacking stops at the first element that is missing or cannot be converted, as a typed
    // assignment would; what was set before it stays.
    for (int n = 0; n <= 11; ++n) {
        const auto v = element(n);
        if (!v)
            return RecordResult::indexOutOfRange(where(n));
        bool ok = true;
        switch (n) {
        case 0:
        case 1:
        case 2: {
            const auto s = v->toText();
            ok = s.has_value();
            if (ok) {
                if (n == 0)
                    m_description = *s; // no 64-character cut on unpacking
                else if (n == 1)
                    m_itemType = *s;
                else
                    m_itemFlags = widenFlags(*s);
            }
            break;
        }
        case 3:
        case 5:
        case 7:
        case 10: {
            const auto b = v->toBoolean();
            ok = b.has_value();
            if (ok)
                (n == 3 ? m_deleted : n == 5 ? m_centreZero : n == 7 ? m_headlight : m_forward) = *b;
            break;
        }
        case 4:
        case 6:
        case 11: {
            const auto i = v->toInteger();
            ok = i.has_value();
            if (ok)
                (n == 4 ? m_controller : n == 6 ? m_speedSteps : m_speed) = *i;
            break;
        }
        case 8:
        case 9: {
            const auto b = v->toByte();
            ok = b.has_value();
            if (ok)
                (n == 8 ? m_functionsLow : m_functionsHigh) = *b;
            break;
        }
        }
        if (!ok)
            return RecordResult::conversion(where(n));
    }

    for (int n = kElementFlag; n <= kElementName; ++n) {
        const auto arr = element(n);
        if (!arr)
            return RecordResult::indexOutOfRange(where(n));
        if (!arr->isArray() || arr->bounds().size() != 1)
            return RecordResult::conversion(where(n));
        for (int i = 0; i < 8; ++i) {
            // Byte arrays hold their elements as bytes, the others as values.
            std::optional<TaggedValue> byteElement;
            const TaggedValue *v = arr->element(i);
            if (arr->kind() == TaggedValue::Kind::Byte && (byteElement = arr->at(i)))
                v = &*byteElement;
            if (!v)
                return RecordResult::indexOutOfRange(QStringLiteral("%1 entry %2").arg(where(n)).arg(i));
            bool ok = true;
            if (n == kElementFlag) {
                const auto b = v->toBoolean();
                if ((ok = b.has_value()))
                    m_functionFlag[size_t(i)] = *b;
            } else if (n == kElementOption) {
                const auto x = v->toInteger();
                if ((ok = x.has_value()))
                    m_optionValue[size_t(i)] = *x;
            } else if (n == kElementCode) {
                const auto x = v->toByte();
                if ((ok = x.has_value()))
                    m_functionCode[size_t(i)] = *x;
            } else {
                const auto s = v->toText();
                if ((ok = s.has_value()))
                    m_functionName[size_t(i)] = *s;
            }
            if (!ok)
                return RecordResult::conversion(QStringLiteral("%1 entry %2").arg(where(n)).arg(i));
        }
    }

    const auto pagesValue = element(kElementIndexPages);
    if (!pagesValue)
        return RecordResult::indexOutOfRange(where(kElementIndexPages));
    const auto pages = pagesValue->toInteger();
    if (!pages)
        return RecordResult::conversion(where(kElementIndexPages));
    if (*pages < 0)
        return RecordResult::indexOutOfRange(where(kElementIndexPages));
    m_indexPages = *pages;
    resizeCVTable();
    return RecordResult::success();
}

TaggedValue clsItem::CVData() const
{
    return TaggedValue::byteArray({TaggedValue::Bound{PageSize, 0}, TaggedValue::Bound{qint32(pageCount()), 0}}, m_cv);
}

RecordResult clsItem::setCVData(const TaggedValue &table)
{
    if (!table.isArray() || table.bounds().size() != 2)
        return RecordResult::conversion(QStringLiteral("CVData"));
    const auto &b = table.bounds();
    const int pages = pageCount();

    // The usual table: bytes from subscript 0 with at least 256 entries a page; copy whole pages.
    if (table.kind() == TaggedValue::Kind::Byte && b[0].lower == 0 && b[1].lower == 0 && b[0].count >= PageSize) {
        const qsizetype stride = b[0].count;
        const int have = qMin(pages, int(b[1].count));
        const QByteArray &src = table.bytes();
        if (stride == PageSize && b[1].count == pages) {
            m_cv = src; // the same bytes, shared rather than copied
            return RecordResult::success();
        }
        for (int p = 0; p < have; ++p)
            m_cv.replace(qsizetype(p) * PageSize, PageSize, src.constData() + p * stride, PageSize);
        if (have < pages)
            return RecordResult::indexOutOfRange(QStringLiteral("CVData page %1").arg(have));
        return RecordResult::success();
    }

    for (int p = 0; p < pages; ++p) {
        for (int i = 0; i < PageSize; ++i) {
            const qint64 off = table.offsetOf({i, p});
            if (off < 0)
                return RecordResult::indexOutOfRange(QStringLiteral("CVData (%1, %2)").arg(i).arg(p));
            std::optional<quint8> v;
            if (table.kind() == TaggedValue::Kind::Byte)
                v = quint8(table.bytes()[off]);
            else
                v = table.elements()[size_t(off)].toByte();
            if (!v)
                return RecordResult::conversion(QStringLiteral("CVData (%1, %2)").arg(i).arg(p));
            m_cv[qsizetype(p) * PageSize + i] = char(*v);
        }
    }
    return RecordResult::success();
}

std::optional<clsItem::WindowRequest> clsItem::OpenOperate(int row, const QString &key, const QString &prAddr,
                                                           const QString &exAddr) const
{
    if (m_controller != 0)
        return std::nullopt;
    const QString rowText = QString::number(row);
    const QString pr = prAddr.mid(1);
    const QString ex = exAddr.mid(1);
    WindowRequest r;
    if (m_itemType != TypeAccessory) {
        QString a;
        if (prAddr.startsWith(u'='))
            a = QStringLiteral(" - Cnst ") + pr;
        else if (exAddr.startsWith(u'='))
            a = QStringLiteral(" - Cnst ") + ex;
        else if (prAddr.startsWith(u'>'))
            a = (m_itemType == TypeConsist ? QStringLiteral(" - Cnst ") : QStringLiteral(" - Addr ")) + pr;
        else if (exAddr.startsWith(u'>'))
            a = QStringLiteral(" - Addr ") + ex;
        r.window = ItemWindow::OperateLoco;
        r.caption = QStringLiteral("Item #") + rowText + a + QStringLiteral(" - ") + m_description;
        r.tag = QStringLiteral("OperateLoco") + key;
    } else if (!isLightIt()) {
        r.window = ItemWindow::OperateAcsy;
        r.caption = QStringLiteral("Item #") + rowText + QStringLiteral(" - ") + m_description;
        r.tag = QStringLiteral("OperateAcsy") + key;
    } else {
        r.window = ItemWindow::OperateLite;
        r.caption = QStringLiteral("Item #") + rowText + QStringLiteral(" - Addr ") + ex + QStringLiteral(" - ") +
                    m_description;
        r.tag = QStringLiteral("OperateLite") + key;
    }
    return r;
}

clsItem::WindowRequest clsItem::OpenConfigVars(int row, const QString &key, const QString &prAddr,
                                               const QString &exAddr) const
{
    const QString pr = prAddr.mid(1);
    const QString ex = exAddr.mid(1);
    QString a;
    if (prAddr.startsWith(u'='))
        a = QStringLiteral(" - Addr(") + pr + QStringLiteral(") ") + ex;
    else if (exAddr.startsWith(u'='))
        a = QStringLiteral(" - Addr(") + ex + QStringLiteral(") ") + pr;
    else if (prAddr.startsWith(u'>'))
        a = QStringLiteral(" - Addr ") + pr;
    else if (exAddr.startsWith(u'>'))
        a = QStringLiteral(" - Addr ") + ex;
    WindowRequest r;
    r.window = ItemWindow::ConfigVars;
    r.caption = QStringLiteral("Item #") + QString::number(row) + a + QStringLiteral(" - Configuration Variables");
    r.tag = QStringLiteral("ConfigVars") + key;
    return r;
}
