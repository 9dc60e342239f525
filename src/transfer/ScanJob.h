// The cab and AIU scans of both system kinds: the status pages of every cab address, then the data pages of
// the cabs found.
#pragma once

#include "transfer/NceCabData.h"

#include <cstdint>

class EngineFrame;
class CabReadJob;
class MorvaneState;
struct TransferState;

class ScanJob
{
public:
    ScanJob(EngineFrame &frame, CabReadJob &cabRead);

    void startScanStep();
    void serialScanStep();
    void usbScanStep();

private:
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
    void usbDataEnd(bool advance);
    bool usbNextDataPage();
    void usbScanAbandon();
    void blinkStatus();
    void blinkData();

    EngineFrame &f;
    MorvaneState &g;
    TransferState &s;
    CabReadJob &m_cabRead;
};
