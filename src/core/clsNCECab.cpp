#include "core/clsNCECab.h"

#include <stdexcept>

clsNCECab clsNCECab::blankTemplate()
{
    clsNCECab cab;
    cab.setCabType(QStringLiteral("u"));
    cab.setRecallDepth(2);
    cab.setBellHornFunction(18);
    for (int i = 0; i < RecallEntries; ++i)
        cab.setLoco(i, QString(36, u'0'));
    return cab;
}

const QString &clsNCECab::Loco(int i) const
{
    if (i < 0 || i >= RecallEntries)
        throw std::out_of_range("Loco index outside 0-5");
    return m_loco[size_t(i)];
}

void clsNCECab::setLoco(int i, const QString &v)
{
    if (i < 0 || i >= RecallEntries)
        throw std::out_of_range("Loco index outside 0-5");
    m_loco[size_t(i)] = v;
}

TaggedValue clsNCECab::Parameters() const
{
    std::vector<TaggedValue> e;
    e.reserve(ParameterElements);
    e.push_back(TaggedValue::text(m_cabType));
    e.push_back(TaggedValue::boolean(m_detected));
    e.push_back(TaggedValue::boolean(m_allocated));
    e.push_back(TaggedValue::boolean(m_active));
    e.push_back(TaggedValue::integer(m_recallDepth));
    e.push_back(TaggedValue::byte(m_bellHornFunction));
    e.push_back(TaggedValue::byte(m_analogBias));
    e.push_back(TaggedValue::byte(m_analogAux));
    e.push_back(TaggedValue::byte(m_analogHorn));
    e.push_back(TaggedValue::boolean(m_dataLoaded));
    for (const auto &loco : m_loco)
        e.push_back(TaggedValue::text(loco));
    return TaggedValue::tuple(std::move(e));
}

RecordResult clsNCECab::setParameters(const TaggedValue &data)
{
    for (int n = 0; n < ParameterElements; ++n) {
        const auto where = QStringLiteral("Parameters element %1").arg(n);
        const auto v = data.at(n);
        if (!v)
            return RecordResult::indexOutOfRange(where);
        bool ok = true;
        if (n == 0 || n >= 10) {
            const auto s = v->toText();
            if ((ok = s.has_value()))
                (n == 0 ? m_cabType : m_loco[size_t(n - 10)]) = *s;
        } else if (n <= 3 || n == 9) {
            const auto b = v->toBoolean();
            if ((ok = b.has_value()))
                (n == 1 ? m_detected : n == 2 ? m_allocated : n == 3 ? m_active : m_dataLoaded) = *b;
        } else if (n == 4) {
            const auto x = v->toInteger();
            if ((ok = x.has_value()))
                m_recallDepth = *x;
        } else {
            const auto x = v->toByte();
            if ((ok = x.has_value()))
                (n == 5 ? m_bellHornFunction : n == 6 ? m_analogBias : n == 7 ? m_analogAux : m_analogHorn) = *x;
        }
        if (!ok)
            return RecordResult::conversion(where);
    }
    return RecordResult::success();
}
