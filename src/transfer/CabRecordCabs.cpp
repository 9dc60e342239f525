#include "transfer/CabRecordCabs.h"

NceCabData CabRecordCabs::fromRecord(const clsNCECab &r)
{
    NceCabData d;
    d.CabType = r.CabType();
    d.Detected = r.Detected();
    d.Active = r.Active();
    d.Allocated = r.Allocated();
    d.Scanned = r.Scanned();
    d.DataLoaded = r.DataLoaded();
    d.CabParams = r.CabParams();
    d.RecallDepth = r.RecallDepth();
    d.BellHornFunction = r.BellHornFunction();
    d.AnalogHorn = r.AnalogHorn();
    d.AnalogAux = r.AnalogAux();
    d.AnalogBias = r.AnalogBias();
    d.MemoryPage = r.MemoryPage();
    for (int i = 0; i < clsNCECab::RecallEntries && i < 6; ++i)
        d.Loco[static_cast<std::size_t>(i)] = r.Loco(i);
    return d;
}

void CabRecordCabs::toRecord(const NceCabData &d, clsNCECab &r)
{
    r.setCabType(d.CabType);
    r.setDetected(d.Detected);
    r.setActive(d.Active);
    r.setAllocated(d.Allocated);
    r.setScanned(d.Scanned);
    r.setDataLoaded(d.DataLoaded);
    r.setCabParams(d.CabParams);
    r.setRecallDepth(static_cast<qint16>(d.RecallDepth));
    r.setBellHornFunction(d.BellHornFunction);
    r.setAnalogHorn(d.AnalogHorn);
    r.setAnalogAux(d.AnalogAux);
    r.setAnalogBias(d.AnalogBias);
    r.setMemoryPage(d.MemoryPage);
    for (int i = 0; i < clsNCECab::RecallEntries && i < 6; ++i)
        r.setLoco(i, d.Loco[static_cast<std::size_t>(i)]);
}

NceCabData CabRecordCabs::cab(int address) const { return fromRecord(m_records(address & 63)); }

void CabRecordCabs::setCab(int address, const NceCabData &data) { toRecord(data, m_records(address & 63)); }
