// Cab memory writes: the write image of a page checked whole, then the serial 8-byte writes or the USB byte
// writes, and the DCC Twin's shared block of its own cabs.
#pragma once

#include "transfer/EngineSupport.h"
#include "transfer/MemoryJob.h"
#include "transfer/TransferRequest.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class EngineFrame;

class CabWriteJob : public MemoryJob, private JobContext
{
public:
    CabWriteJob(EngineFrame &frame, const JobServices &services);

    // Checks the text whole first; returns the error shown (empty when the write started).
    QString startCabMemWrite(const WriteRequest &request);
    bool running() const override;
    void step() override;

private:
    QString checkPages();
    bool buildCabImage(std::uint32_t page, QString *error);
    int cabWriteByte(int k) const;
    void serialCabWriteStep();
    void usbCabWriteStep();
    void twinBlockStep();
    void cabWritePageDone();
    void startCabPage(bool paced);
    void cabWriteFinish();
    void cabWriteFail();

    bool m_running = false;
    bool m_oneCab = false;       // one cab's recall stack, from the allocation or the cab status window
    bool m_statusWindow = false; // ... from the cab status window
    int m_twinCab = -1;          // the DCC Twin's own cab (0 or 1) whose entry is written, else -1
    QString m_text;              // the text the pages come from
    QByteArray m_page;           // the page in hand as the text gives it (256 bytes)
    QByteArray m_image;          // its 136-byte write image
    QByteArray m_twinBlock;      // the DCC Twin's shared block as read, then patched and written back
    int m_group = 1;             // the write of the page in hand, counted from 1
    int m_respCount = 0;         // the replies counted since the pointer was last set
};
