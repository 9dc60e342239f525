// One address of the NCE cab bus (hand-held cab, USB interface, AIU or a DCC Twin's built-in cab) as the
// cab scans and cab-memory reads find it. Packs most of itself into the 16-element Parameters array.
#pragma once

#include "core/RecordResult.h"
#include "core/TaggedValue.h"

#include <QByteArray>
#include <QString>

#include <array>

class clsNCECab
{
public:
    static constexpr int ParameterElements = 16;
    static constexpr int RecallEntries = 6;

    clsNCECab() = default;

    // The cab template that all 64 cab records are reset from: type "u", recall depth 2, bell/horn 18,
    // six recall entries of 36 "0" characters.
    static clsNCECab blankTemplate();

    const QString &CabType() const { return m_cabType; }
    void setCabType(const QString &v) { m_cabType = v; }
    bool Detected() const { return m_detected; }
    void setDetected(bool v) { m_detected = v; }
    bool Allocated() const { return m_allocated; }
    void setAllocated(bool v) { m_allocated = v; }
    bool Active() const { return m_active; }
    void setActive(bool v) { m_active = v; }
    const QString &CabParams() const { return m_cabParams; }
    void setCabParams(const QString &v) { m_cabParams = v; }
    qint16 RecallDepth() const { return m_recallDepth; }
    void setRecallDepth(qint16 v) { m_recallDepth = v; }
    quint8 BellHornFunction() const { return m_bellHornFunction; }
    void setBellHornFunction(quint8 v) { m_bellHornFunction = v; }
    quint8 AnalogBias() const { return m_analogBias; }
    void setAnalogBias(quint8 v) { m_analogBias = v; }
    quint8 AnalogAux() const { return m_analogAux; }
    void setAnalogAux(quint8 v) { m_analogAux = v; }
    quint8 AnalogHorn() const { return m_analogHorn; }
    void setAnalogHorn(quint8 v) { m_analogHorn = v; }
    // The recall-stack entries; an index outside 0-5 throws std::out_of_range.
    const QString &Loco(int i) const;
    void setLoco(int i, const QString &v);
    bool Scanned() const { return m_scanned; }
    void setScanned(bool v) { m_scanned = v; }
    bool DataLoaded() const { return m_dataLoaded; }
    void setDataLoaded(bool v) { m_dataLoaded = v; }
    // The cab's 256-byte memory page as last read from the command station; empty until a read. Not carried
    // in Parameters: a write of the recall stack patches it.
    const QByteArray &MemoryPage() const { return m_memoryPage; }
    void setMemoryPage(const QByteArray &v) { m_memoryPage = v; }

    // CabType, Detected, Allocated, Active, RecallDepth, BellHornFunction, AnalogBias, AnalogAux,
    // AnalogHorn, DataLoaded, Loco 0-5. CabParams and Scanned are not carried.
    TaggedValue Parameters() const;
    // Sets the members in element order; on a missing or unconvertible element the members before it
    // keep their new values.
    RecordResult setParameters(const TaggedValue &data);

    bool operator==(const clsNCECab &) const = default;

private:
    QString m_cabType;
    bool m_detected = false;
    bool m_allocated = false;
    bool m_active = false;
    QString m_cabParams;
    qint16 m_recallDepth = 0;
    quint8 m_bellHornFunction = 0;
    quint8 m_analogBias = 0;
    quint8 m_analogAux = 0;
    quint8 m_analogHorn = 0;
    std::array<QString, RecallEntries> m_loco;
    bool m_scanned = false;
    bool m_dataLoaded = false;
    QByteArray m_memoryPage;
};
