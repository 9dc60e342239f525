// The cab and AIU scans of both system kinds: the status pages of every cab address, then the data pages of
// the cabs found.
#pragma once

#include "transfer/EngineSupport.h"
#include "transfer/NceCabData.h"
#include "transfer/MemoryJob.h"

#include <cstdint>

class EngineFrame;
class CabReadJob;
struct TransferState;

class ScanJob : public MemoryJob
{
public:
    ScanJob(EngineFrame &frame, const JobServices &services, TransferState &state, CabReadJob &cabRead);

    void startScanStep();
    bool running() const override;
    void step() override;

private:
    void serialScanStep();
    void usbScanStep();
    void addScanPage(std::uint8_t page);
    void recordDetected(NceCabData &rec, int status, int device);
    void statusPhaseDone(std::uint8_t firstPage);
    void showStatusRead(int cab);
    void serialScanDeviceComplete(int cab, NceCabData rec);
    bool storeScannedCab(int cab, NceCabData rec);
    void serialScanStepEnd(bool complete);
    void scanConflict();
    void usbScanStatus();
    void usbScanData();
    void twinRawStep();
    void usbDataEnd(bool advance);
    bool usbNextDataPage();
    void usbScanAbandon();
    void blinkStatus();
    void blinkData();

    EngineFrame &f;
    MorvaneState &g;
    TransferState &s;
    TransferLink &m_link;
    TransferView &m_view;
    TransferCabs &m_cabs;
    CabReadJob &m_cabRead;
    int m_lamp = 0; // the scan lamp as last set, for the blinking
};
