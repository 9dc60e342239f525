/*
 * Writes and reads the byte form of a TaggedValue. Writing is done by free functions: writeValue
 * puts out the type word and then either a scalar payload or an array header with its elements,
 * and byte arrays go out as raw bytes. Reader walks the input from a position it shares with the
 * caller and keeps only the first error message. Array counts are checked against the bytes left
 * before anything is reserved. Limits can cap the number of elements built, read every array as a
 * byte table, or share the texts of nested arrays through a hash owned by the caller.
 */
#include "items/TaggedValueCodec.h"

#include "items/Windows1252.h"

#include <QtEndian>

namespace {

using K = TaggedValue::Kind;

void put16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void put32(QByteArray &out, qint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

bool putText(QByteArray &out, const QString &s)
{
    const QByteArray bytes = Windows1252::encode(s);
    // The length prefix is 16 bits, so an encoded text longer than 65535 bytes cannot be stored.
    if (bytes.size() > 0xFFFF)
        return false;
    put16(out, quint16(bytes.size()));
    out.append(bytes);
    return true;
}

bool writeScalarPayload(QByteArray &out, const TaggedValue &v)
{
    switch (v.kind()) {
    case K::Integer:
        // The value is stored as 16 bits. For example, -1 is written as FF FF, and the reader
        // turns it back into -1 through qint16.
        put16(out, quint16(*v.toInteger()));
        return true;
    case K::Boolean:
        // True is written as FFFF and false as 0. The reader takes any nonzero word as true.
        put16(out, *v.toBoolean() ? 0xFFFF : 0x0000);
        return true;
    case K::Byte:
        out.append(char(*v.toByte()));
        return true;
    case K::Text:
        return putText(out, *v.toText());
    case K::Empty:
        return true;
    // A scalar Tagged value has no payload form, so writing it fails. The reader refuses it in the
    // same way.
    case K::Tagged:
        break;
    }
    return false;
}

bool writeValue(QByteArray &out, const TaggedValue &v)
{
    put16(out, v.typeWord());
    if (!v.isArray())
        return writeScalarPayload(out, v);
    // An array header is the dimension count, then one 32-bit count and one 32-bit lower bound per
    // dimension.
    put16(out, quint16(v.bounds().size()));
    for (const auto &b : v.bounds()) {
        put32(out, b.count);
        put32(out, b.lower);
    }
    // The body of a byte array is its raw bytes, with no type word or payload framing per element.
    if (v.kind() == K::Byte) {
        out.append(v.bytes());
        return true;
    }
    for (const auto &e : v.elements()) {
        // Elements of a typed array are written without their own type word.
        if (!(v.kind() == K::Tagged ? writeValue(out, e) : writeScalarPayload(out, e)))
            return false;
    }
    return true;
}

class Reader
{
public:
    Reader(const QByteArray &in, qsizetype &pos, QString &error, const TaggedValueCodec::Limits &limits)
        : m_in(in), m_pos(pos), m_error(error), m_limits(limits)
    {
    }

    std::optional<TaggedValue> value(int depth)
    {
        const auto type = u16();
        if (!type)
            return std::nullopt;
        // The array flag bit marks an array, and the remaining bits give the kind. The check below
        // refuses unknown kinds, scalar Tagged values (which have no payload), and arrays of kind
        // 0.
        const bool isArray = (*type & TaggedValue::ArrayFlag) != 0;
        const quint16 base = *type & ~TaggedValue::ArrayFlag;
        if (!knownKind(base) || (!isArray && base == quint16(K::Tagged)) || (isArray && base == 0))
            return fail(QStringLiteral("unknown value type %1 at byte %2").arg(*type).arg(m_pos - 2));
        if (!isArray)
            return scalar(K(base));
        // depth counts the arrays around this one. A Tagged array reads its elements at depth + 1,
        // so a fifth level of arrays is refused before its header is read.
        if (depth >= TaggedValueCodec::MaxNesting)
            return fail(QStringLiteral("arrays nested too deeply at byte %1").arg(m_pos - 2));
        return array(K(base), depth);
    }

private:
    static bool knownKind(quint16 k)
    {
        return k == 0 || k == quint16(K::Integer) || k == quint16(K::Text) || k == quint16(K::Boolean) ||
               k == quint16(K::Tagged) || k == quint16(K::Byte);
    }

    std::nullopt_t fail(const QString &why)
    {
        // Only the first failure sets the message; later calls leave it as it is.
        if (m_error.isEmpty())
            m_error = why;
        return std::nullopt;
    }

    qsizetype remaining() const { return m_in.size() - m_pos; }

    std::optional<quint16> u16()
    {
        if (remaining() < 2)
            return fail(QStringLiteral("file ends inside a value at byte %1").arg(m_pos));
        const auto v = qFromLittleEndian<quint16>(m_in.constData() + m_pos);
        m_pos += 2;
        return v;
    }

    std::optional<qint32> i32()
    {
        if (remaining() < 4)
            return fail(QStringLiteral("file ends inside an array header at byte %1").arg(m_pos));
        const auto v = qFromLittleEndian<qint32>(m_in.constData() + m_pos);
        m_pos += 4;
        return v;
    }

    std::optional<TaggedValue> scalar(K kind)
    {
        switch (kind) {
        case K::Integer: {
            const auto v = u16();
            return v ? std::optional(TaggedValue::integer(qint16(*v))) : std::nullopt;
        }
        case K::Boolean: {
            const auto v = u16();
            return v ? std::optional(TaggedValue::boolean(*v != 0)) : std::nullopt;
        }
        case K::Byte:
            if (remaining() < 1)
                return fail(QStringLiteral("file ends inside a value at byte %1").arg(m_pos));
            return TaggedValue::byte(quint8(m_in[m_pos++]));
        case K::Text: {
            const auto n = u16();
            if (!n)
                return std::nullopt;
            // The length is checked against the bytes left before any byte is taken.
            if (remaining() < *n)
                return fail(QStringLiteral("text of %1 bytes runs past the end at byte %2").arg(*n).arg(m_pos));
            const char *bytes = m_in.constData() + m_pos;
            m_pos += *n;
            return TaggedValue::text(text(bytes, *n));
        }
        case K::Empty:
            return TaggedValue();
        case K::Tagged:
            break;
        }
        return std::nullopt;
    }

    // A text of an array within an array comes from the shared texts when it is there.
    QString text(const char *bytes, qsizetype n)
    {
        // Texts are shared only while reading elements of an array inside another array, and only
        // when the caller gave a hash.
        QHash<QByteArray, QString> *shared = m_inNestedArray ? m_limits.sharedTexts : nullptr;
        if (!shared)
            return Windows1252::decode(bytes, n);
        // fromRawData looks the text up without copying it. The key stored on insert is a real
        // copy, because raw data would point into m_in.
        const auto found = shared->constFind(QByteArray::fromRawData(bytes, n));
        if (found != shared->constEnd())
            return *found;
        const QString s = Windows1252::decode(bytes, n);
        // Once the hash holds MaxSharedTexts texts, new texts are still decoded but no longer
        // stored.
        if (shared->size() < TaggedValueCodec::MaxSharedTexts)
            shared->insert(QByteArray(bytes, n), s);
        return s;
    }

    std::optional<TaggedValue> array(K kind, int depth)
    {
        const auto dims = u16();
        if (!dims)
            return std::nullopt;
        if (*dims < 1 || *dims > TaggedValueCodec::MaxDimensions)
            return fail(QStringLiteral("array of %1 dimensions at byte %2").arg(*dims).arg(m_pos - 2));
        QList<TaggedValue::Bound> bounds;
        qint64 total = 1;
        for (int d = 0; d < *dims; ++d) {
            const auto count = i32();
            // The lower bound is read only if the count was read, so the error message names the
            // first short read.
            const auto lower = count ? i32() : std::nullopt;
            if (!count || !lower)
                return std::nullopt;
            if (*count < 0)
                return fail(QStringLiteral("negative element count at byte %1").arg(m_pos - 8));
            // total is the product of the counts; for example, counts 3 and 4 give 12 elements,
            // which need at least 12 bytes left. Checking after each factor stops large counts
            // before the next multiplication, and a zero count makes total 0.
            total *= *count;
            // Every element takes at least one byte, so a count beyond the bytes left is damage.
            if (total > remaining())
                return fail(QStringLiteral("array of %1 elements runs past the end of the file").arg(total));
            bounds.append({*count, *lower});
        }
        if (kind == K::Byte) {
            // The check above ensures that `total` raw bytes are there to copy.
            auto v = TaggedValue::byteArray(bounds, QByteArray(m_in.constData() + m_pos, qsizetype(total)));
            m_pos += total;
            return v;
        }
        // Kinds read through a 16-bit word take at least 2 bytes per element. For example, 100
        // Integer elements need 200 bytes left.
        const qint64 minSize =
            (kind == K::Integer || kind == K::Boolean || kind == K::Text || kind == K::Tagged) ? 2 : 1;
        if (total * minSize > remaining())
            return fail(QStringLiteral("array of %1 elements runs past the end of the file").arg(total));
        // The element cap is not applied to byte tables, since each of their elements takes only
        // one byte of memory.
        if (m_limits.bytesOnly)
            return bytesOf(kind, bounds, total);
        // m_built adds up the elements of every array this Reader builds, nested arrays included.
        // For example, with maxElements 10, an outer array of 2 holding two inner arrays of 5
        // reaches 2 + 5 + 5 = 12 and fails at the second inner array.
        m_built += total;
        if (m_limits.maxElements >= 0 && m_built > m_limits.maxElements)
            return fail(QStringLiteral("array of %1 elements at byte %2 is larger than the record holds")
                            .arg(total)
                            .arg(m_pos));
        // Made one by one as they are read, not made empty first and then overwritten.
        std::vector<TaggedValue> elements;
        elements.reserve(size_t(total));
        const bool outer = m_inNestedArray;
        // depth > 0 means this array lies inside another, so its texts may be shared. The outer
        // flag is put back after the loop, so later siblings of the enclosing array see the right
        // state.
        m_inNestedArray = depth > 0;
        for (qint64 i = 0; i < total; ++i) {
            // Elements of a Tagged array each carry their own type word. Elements of a typed array
            // are bare payloads.
            auto e = kind == K::Tagged ? value(depth + 1) : scalar(kind);
            if (!e)
                return std::nullopt;
            elements.push_back(std::move(*e));
        }
        m_inNestedArray = outer;
        return TaggedValue::arrayOf(kind, bounds, std::move(elements));
    }

    // A table of another kind read straight into bytes: one byte of memory per element, whatever the file says.
    std::optional<TaggedValue> bytesOf(K kind, const QList<TaggedValue::Bound> &bounds, qint64 total)
    {
        QByteArray bytes;
        bytes.reserve(qsizetype(total));
        for (qint64 i = 0; i < total; ++i) {
            std::optional<TaggedValue> e;
            if (kind == K::Tagged) {
                const auto type = u16();
                if (!type)
                    return std::nullopt;
                // In a byte table of Tagged elements, each element must be a scalar of a known
                // kind other than Tagged. Each one then passes through toByte below.
                if ((*type & TaggedValue::ArrayFlag) || !knownKind(*type) || *type == quint16(K::Tagged))
                    return fail(QStringLiteral("element %1 of a byte table is not a number").arg(i));
                e = scalar(K(*type));
            } else {
                e = scalar(kind);
            }
            if (!e)
                return std::nullopt;
            const auto b = e->toByte();
            // Any element that toByte does not turn into a byte fails the whole read.
            if (!b)
                return fail(QStringLiteral("element %1 of a byte table is not a byte").arg(i));
            bytes.append(char(*b));
        }
        return TaggedValue::byteArray(bounds, bytes);
    }

    const QByteArray &m_in;
    qsizetype &m_pos;
    QString &m_error;
    const TaggedValueCodec::Limits &m_limits;
    qint64 m_built = 0;
    bool m_inNestedArray = false;
};

} // namespace

bool TaggedValueCodec::write(QByteArray &out, const TaggedValue &value)
{
    // The mark lets a failure partway through drop everything this call appended.
    const qsizetype mark = out.size();
    if (writeValue(out, value))
        return true;
    out.truncate(mark);
    return false;
}

std::optional<TaggedValue> TaggedValueCodec::read(const QByteArray &in, qsizetype &pos, QString &error)
{
    // The default Limits apply no element cap, no byte tables and no text sharing.
    return read(in, pos, error, Limits{});
}

std::optional<TaggedValue> TaggedValueCodec::read(const QByteArray &in, qsizetype &pos, QString &error,
                                                  const Limits &limits)
{
    // A fresh Reader is made for each call, so the element count and the nesting flag start over
    // for each top-level value.
    return Reader(in, pos, error, limits).value(0);
}
