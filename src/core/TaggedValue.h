// A value that carries its own type: the packed form of the item and cab records and the unit of the
// item-list file. One of four scalar kinds, or an array of them (or of tagged values) with its bounds.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <variant>
#include <vector>

class TaggedValue
{
public:
    // The numbers are the type words that the item-list file stores; an array adds ArrayFlag.
    enum class Kind : quint16 { Empty = 0, Integer = 2, Text = 8, Boolean = 11, Tagged = 12, Byte = 17 };
    static constexpr quint16 ArrayFlag = 0x2000;

    // One dimension: element count and lower bound (the subscripts run lower .. lower + count - 1).
    struct Bound {
        qint32 count = 0;
        qint32 lower = 0;
        friend bool operator==(const Bound &, const Bound &) = default;
    };

    TaggedValue() = default;

    static TaggedValue integer(qint16 v);
    static TaggedValue text(const QString &v);
    static TaggedValue boolean(bool v);
    static TaggedValue byte(quint8 v);

    // An array whose elements start as the zero value of their kind (empty text, false, 0; Empty for
    // tagged elements). Returns an Empty value when a count is negative or the product overflows.
    static TaggedValue array(Kind elementKind, const QList<Bound> &bounds);
    // A byte array over given bytes in storage order; the bytes must fill the bounds exactly.
    static TaggedValue byteArray(const QList<Bound> &bounds, QByteArray data);
    // An array of elements of one kind, already made, in storage order; they must fill the bounds exactly.
    static TaggedValue arrayOf(Kind elementKind, const QList<Bound> &bounds, std::vector<TaggedValue> elements);
    // A one-dimensional array with bounds (count, 0) of the given elements.
    static TaggedValue tuple(std::vector<TaggedValue> elements);

    Kind kind() const { return m_kind; } // the element kind for arrays
    bool isArray() const { return m_isArray; }
    bool isEmpty() const { return !m_isArray && m_kind == Kind::Empty; }
    quint16 typeWord() const { return quint16(m_kind) | (m_isArray ? ArrayFlag : 0); }
    const QList<Bound> &bounds() const { return m_bounds; }
    qsizetype elementCount() const;

    // Elements in storage order (the first subscript varies fastest). For byte arrays use bytes().
    const std::vector<TaggedValue> &elements() const { return m_elements; }
    std::vector<TaggedValue> &elements() { return m_elements; }
    const QByteArray &bytes() const { return m_bytes; }
    QByteArray &bytes() { return m_bytes; }

    // The element at a subscript of a one-dimensional array, or nothing when it lies outside the bounds.
    // Byte arrays give their elements as byte values.
    std::optional<TaggedValue> at(qint64 subscript) const;
    // The same without a copy, for arrays other than byte arrays; null outside the bounds.
    const TaggedValue *element(qint64 subscript) const;
    // Storage offset of a subscript tuple, or -1 outside the bounds.
    qint64 offsetOf(const QList<qint64> &subscripts) const;
    // The same for a one-dimensional array, without building a subscript list.
    qint64 offsetOf(qint64 subscript) const;

    // Scalar conversions with the rules of the record setters: nothing on a type mismatch or overflow.
    // Truth values count as -1 and 0 when taken as numbers; any non-zero number is true.
    std::optional<QString> toText() const;
    std::optional<bool> toBoolean() const;
    std::optional<qint16> toInteger() const;
    std::optional<quint8> toByte() const;

    friend bool operator==(const TaggedValue &, const TaggedValue &) = default;

private:
    std::optional<qint64> toWholeNumber() const;

    Kind m_kind = Kind::Empty;
    bool m_isArray = false;
    std::variant<std::monostate, qint16, QString, bool, quint8> m_scalar;
    QList<Bound> m_bounds;
    std::vector<TaggedValue> m_elements;
    QByteArray m_bytes;
};
