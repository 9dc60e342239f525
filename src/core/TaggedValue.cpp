#include "core/TaggedValue.h"

#include <cmath>
#include <limits>

TaggedValue TaggedValue::integer(qint16 v)
{
    TaggedValue t;
    t.m_kind = Kind::Integer;
    t.m_scalar = v;
    return t;
}

TaggedValue TaggedValue::text(const QString &v)
{
    TaggedValue t;
    t.m_kind = Kind::Text;
    t.m_scalar = v;
    return t;
}

TaggedValue TaggedValue::boolean(bool v)
{
    TaggedValue t;
    t.m_kind = Kind::Boolean;
    t.m_scalar = v;
    return t;
}

TaggedValue TaggedValue::byte(quint8 v)
{
    TaggedValue t;
    t.m_kind = Kind::Byte;
    t.m_scalar = v;
    return t;
}

static std::optional<qint64> boundsProduct(const QList<TaggedValue::Bound> &bounds)
{
    qint64 n = 1;
    for (const auto &b : bounds) {
        if (b.count < 0)
            return std::nullopt;
        n *= b.count;
        if (n > std::numeric_limits<qint32>::max())
            return std::nullopt;
    }
    return n;
}

TaggedValue TaggedValue::array(Kind elementKind, const QList<Bound> &bounds)
{
    const auto n = boundsProduct(bounds);
    if (!n || bounds.isEmpty() || elementKind == Kind::Empty)
        return {};
    TaggedValue t;
    t.m_kind = elementKind;
    t.m_isArray = true;
    t.m_bounds = bounds;
    switch (elementKind) {
    case Kind::Byte:
        t.m_bytes = QByteArray(qsizetype(*n), '\0');
        break;
    case Kind::Integer:
        t.m_elements.assign(size_t(*n), integer(0));
        break;
    case Kind::Text:
        t.m_elements.assign(size_t(*n), text(QString()));
        break;
    case Kind::Boolean:
        t.m_elements.assign(size_t(*n), boolean(false));
        break;
    case Kind::Tagged:
    case Kind::Empty:
        t.m_elements.assign(size_t(*n), TaggedValue());
        break;
    }
    return t;
}

TaggedValue TaggedValue::byteArray(const QList<Bound> &bounds, QByteArray data)
{
    const auto n = boundsProduct(bounds);
    if (!n || bounds.isEmpty() || *n != data.size())
        return {};
    TaggedValue t;
    t.m_kind = Kind::Byte;
    t.m_isArray = true;
    t.m_bounds = bounds;
    t.m_bytes = std::move(data);
    return t;
}

TaggedValue TaggedValue::arrayOf(Kind elementKind, const QList<Bound> &bounds, std::vector<TaggedValue> elements)
{
    const auto n = boundsProduct(bounds);
    if (!n || bounds.isEmpty() || elementKind == Kind::Empty || elementKind == Kind::Byte ||
        size_t(*n) != elements.size())
        return {};
    TaggedValue t;
    t.m_kind = elementKind;
    t.m_isArray = true;
    t.m_bounds = bounds;
    t.m_elements = std::move(elements);
    return t;
}

TaggedValue TaggedValue::tuple(std::vector<TaggedValue> elements)
{
    TaggedValue t;
    t.m_kind = Kind::Tagged;
    t.m_isArray = true;
    t.m_bounds = {Bound{qint32(elements.size()), 0}};
    t.m_elements = std::move(elements);
    return t;
}

qsizetype TaggedValue::elementCount() const
{
    if (!m_isArray)
        return 0;
    return m_kind == Kind::Byte ? m_bytes.size() : qsizetype(m_elements.size());
}

qint64 TaggedValue::offsetOf(const QList<qint64> &subscripts) const
{
    if (!m_isArray || subscripts.size() != m_bounds.size())
        return -1;
    qint64 offset = 0;
    qint64 stride = 1;
    for (qsizetype d = 0; d < m_bounds.size(); ++d) {
        const qint64 rel = subscripts[d] - m_bounds[d].lower;
        if (rel < 0 || rel >= m_bounds[d].count)
            return -1;
        offset += rel * stride;
        stride *= m_bounds[d].count;
    }
    return offset < elementCount() ? offset : -1;
}

qint64 TaggedValue::offsetOf(qint64 subscript) const
{
    if (!m_isArray || m_bounds.size() != 1)
        return -1;
    const qint64 rel = subscript - m_bounds.front().lower;
    return rel >= 0 && rel < m_bounds.front().count && rel < elementCount() ? rel : -1;
}

std::optional<TaggedValue> TaggedValue::at(qint64 subscript) const
{
    const qint64 off = offsetOf(subscript);
    if (off < 0)
        return std::nullopt;
    if (m_kind == Kind::Byte)
        return byte(quint8(m_bytes[off]));
    return m_elements[size_t(off)];
}

const TaggedValue *TaggedValue::element(qint64 subscript) const
{
    if (m_kind == Kind::Byte)
        return nullptr;
    const qint64 off = offsetOf(subscript);
    return off < 0 ? nullptr : &m_elements[size_t(off)];
}

std::optional<QString> TaggedValue::toText() const
{
    if (m_isArray)
        return std::nullopt;
    switch (m_kind) {
    case Kind::Text:
        return std::get<QString>(m_scalar);
    case Kind::Integer:
        return QString::number(std::get<qint16>(m_scalar));
    case Kind::Byte:
        return QString::number(std::get<quint8>(m_scalar));
    case Kind::Boolean:
        return std::get<bool>(m_scalar) ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Empty:
        return QString();
    case Kind::Tagged:
        break;
    }
    return std::nullopt;
}

std::optional<qint64> TaggedValue::toWholeNumber() const
{
    if (m_isArray)
        return std::nullopt;
    switch (m_kind) {
    case Kind::Integer:
        return std::get<qint16>(m_scalar);
    case Kind::Byte:
        return std::get<quint8>(m_scalar);
    case Kind::Boolean:
        return std::get<bool>(m_scalar) ? -1 : 0;
    case Kind::Empty:
        return 0;
    case Kind::Text: {
        bool ok = false;
        const double d = std::get<QString>(m_scalar).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(d) || std::fabs(d) > 1e15)
            return std::nullopt;
        // Numbers written as text round half to even, as the record's numeric members always have.
        return qint64(std::nearbyint(d));
    }
    case Kind::Tagged:
        break;
    }
    return std::nullopt;
}

std::optional<bool> TaggedValue::toBoolean() const
{
    if (!m_isArray && m_kind == Kind::Boolean)
        return std::get<bool>(m_scalar);
    if (!m_isArray && m_kind == Kind::Text) {
        const QString s = std::get<QString>(m_scalar).trimmed();
        if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
    }
    const auto n = toWholeNumber();
    if (!n)
        return std::nullopt;
    return *n != 0;
}

std::optional<qint16> TaggedValue::toInteger() const
{
    const auto n = toWholeNumber();
    if (!n || *n < std::numeric_limits<qint16>::min() || *n > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return qint16(*n);
}

std::optional<quint8> TaggedValue::toByte() const
{
    const auto n = toWholeNumber();
    if (!n || *n < 0 || *n > 255)
        return std::nullopt;
    return quint8(*n);
}
