// The cab and AIU scans of both system kinds: the status pages of every cab address, then the data pages of
// the cabs found.
#pragma once

#include "transfer/EngineSupport.h"
#include "transfer/NceCabData.h"
#include "transfer/MemoryJob.h"

#include <QString>

#include <cstdint>

class EngineFrame;
class CabReadJob;

class ScanJob : public MemoryJob, private JobContext
{
public:
    ScanJob(EngineFrame &frame, const JobServices &services, CabReadJob &cabRead);

    void startScanStep();
    bool running() const override;
    void step() override;

private:
    void serialScanStep();
    void usbScanStep();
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

    TransferCabs &m_cabs;
    CabReadJob &m_cabRead;
    int m_lamp = 0; // the scan lamp as last set, for the blinking
    // The page in hand as read so far, two hex digits a byte, as the scan's decoders take it.
    QString m_text;
    int m_respCount = 0; // the replies of the page in hand counted so far
    // How far the USB read of an AIU's inputs has come.
    enum class AiuStep { None, Pointer, Read };
    AiuStep m_aiuStep = AiuStep::None;
    QString m_interfaceVersion = QStringLiteral("0.0.0"); // the USB interface's own, as the server stored it
};
