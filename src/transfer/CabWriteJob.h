// Cab memory writes: the write image of a page checked whole, then the serial 8-byte writes or the USB byte
// writes, and the DCC Twin's shared block of its own cabs.
#pragma once

#include "transfer/TransferRequest.h"

#include <QString>

#include <cstdint>

class EngineFrame;
class MorvaneState;
struct TransferState;

class CabWriteJob
{
public:
    explicit CabWriteJob(EngineFrame &frame);

    // Checks the text whole first; returns the error shown (empty when the write started).
    QString startCabMemWrite(const WriteRequest &request);
    // A write whose first command someone else sent: checks the text and builds the first image.
    QString prepareCabWrite();
    void serialCabWriteStep();
    void usbCabWriteStep();

private:
    bool buildCabImage(std::uint32_t page, QString *error);
    int cabWriteByte(int k) const;
    void twinBlockStep();
    void cabWritePageDone();
    void startCabPage(bool paced);
    void cabWriteFinish();
    void cabWriteFail();

    EngineFrame &f;
    MorvaneState &g;
    TransferState &s;
};
