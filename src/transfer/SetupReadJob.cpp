/*
 * Reads the command station's version, and on the serial station its 24-byte software date, after
 * a backup has collected the setup area, then decodes everything and opens the setup window.
 * versionHandover takes the area and sends the version command, and each later reply comes to
 * step(), which moves m_dateStep from 0 to 2 on the serial side. On success polling is kept held
 * and the transfer flags are ended; on a bad tag, setupFail clears the partial data and releases
 * the link and the interface.
 */
#include "transfer/SetupReadJob.h"

#include "core/MorvaneState.h"
#include "nce/MemoryMap.h"
#include "nce/Protocol.h"
#include "transfer/EngineFrame.h"
#include "transfer/EngineSupport.h"
#include "transfer/MemoryDecoders.h"
#include "transfer/NceSetupData.h"
#include "transfer/TransferLink.h"
#include "transfer/TransferView.h"

using engine::op;
using nce::Op;

SetupReadJob::SetupReadJob(EngineFrame &frame, const JobServices &services)
    : JobContext(frame, services)
{
}

bool SetupReadJob::running() const { return m_running; }

void SetupReadJob::versionHandover(const QByteArray &area)
{
    // The area is kept until the last reply, when decode::setupArea takes it together with the
    // system kind and link rate.
    m_area = area;
    m_version.clear();
    m_date.clear();
    m_dateStep = 0;
    f.nextTag(3);
    // The backup that produced the area ends here, and this job takes the replies from now on.
    m_flags.endBackup();
    f.begin(*this);
    m_running = true;
    f.send(f.command({op(Op::Version)}));
}

// The version, then on the serial station the two blocks of the software date.
void SetupReadJob::step()
{
    if (!f.tagOk()) {
        setupFail();
        return;
    }
    if (!f.usb()) {
        // Step 0 is the version reply (3 bytes); steps 1 and 2 are the date blocks at
        // kPowerProSoftwareDate and 16 bytes further on.
        if (m_dateStep == 0) {
            m_version = f.replyData(0, 3);
            f.nextTag(16);
            f.setAddr(nce::mem::kPowerProSoftwareDate);
            m_dateStep = 1;
            f.send(f.command({op(Op::ReadMem16), f.addrHi(), f.addrLo()}));
            return;
        }
        if (m_dateStep == 1) {
            m_date = f.replyData(0, 16);
            f.nextTag(16);
            f.setAddr(nce::mem::kPowerProSoftwareDate + 0x10);
            m_dateStep = 2;
            f.send(f.command({op(Op::ReadMem16), f.addrHi(), f.addrLo()}));
            return;
        }
        // Only 8 bytes of the second block are kept, so 16 + 8 gives the 24 date characters.
        m_date += f.replyData(0, 8);
    } else {
        m_version = f.replyData(0, 3);
    }
    m_running = false;

    // The rate the link runs at now, as the server stored it on connecting or on a new baud rate.
    m_linkRate = m_link.setting(QStringLiteral("Start/Rate"), m_linkRate);
    NceSetupData d = decode::setupArea(engine::hexText(m_area), f.systemKind(), m_linkRate);
    // Each of the three version bytes is passed in as an unsigned value.
    d.versionText = decode::versionText(std::uint8_t(m_version.at(0)), std::uint8_t(m_version.at(1)),
                                        std::uint8_t(m_version.at(2)));
    if (!f.usb()) {
        QString date;
        // Each date byte becomes the character with the same code, from 0 to 255.
        for (int k = 0; k < 24; ++k)
            date += QChar(int(std::uint8_t(m_date.at(k))));
        d.dateText = date;
    } else {
        d.resetButtonsEnabled = false;
        d.softVersionLabel = QStringLiteral("USB I'Face Ver + Jumpers");
        d.caption = QStringLiteral("NCE ") + g.link().sSystemName + QStringLiteral(" Command Station Setup");
        d.dateText = g.link().iSystemType == nce::SystemKind::SB5
                         ? QStringLiteral("SB5 Ver ") + g.link().sNCEVersion
                         : g.link().sSystemName + QStringLiteral(" Ver ") + g.link().sNCEVersion;
        d.dateBold = true;
    }
    // Memory access and the transfer end before the window opens.
    m_link.setMemAccess(false);
    m_flags.endTransfer();
    // Polling stays off while the setup window is open; the window gives it back when it closes.
    g.pollGate.keepHeld(PollGate::Carrier::Transfer);
    m_view.showSetupWindow(d);
    m_view.setBusy(false);
}

void SetupReadJob::setupFail()
{
    m_view.setBusy(false);
    f.failureMessage(false);
    m_version.clear();
    m_date.clear();
    m_area.clear();
    m_running = false;
    f.linkRelease();
    f.flagReset();
    f.interfaceRelease();
}
