#include "transfer/SetupReadJob.h"

#include "core/MorvaneState.h"
#include "nce/MemoryMap.h"
#include "nce/Protocol.h"
#include "transfer/EngineFrame.h"
#include "transfer/EngineSupport.h"
#include "transfer/MemoryDecoders.h"
#include "transfer/NceSetupData.h"
#include "transfer/TransferLink.h"
#include "transfer/TransferState.h"
#include "transfer/TransferView.h"

using engine::op;
using nce::Op;

SetupReadJob::SetupReadJob(EngineFrame &frame, const JobServices &services, TransferState &state)
    : f(frame), g(services.g), s(state), m_link(services.link), m_view(services.view)
{
}

bool SetupReadJob::running() const { return s.bNCECmdVersn; }

void SetupReadJob::versionHandover()
{
    f.nextTag(3);
    g.transfersOwned().bNCEBackup = false;
    f.begin(*this);
    s.bNCECmdVersn = true;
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
        if (!s.bNCESWDate1) {
            s.sNCEBackup = f.reply().dataHex(0, 3);
            f.nextTag(16);
            f.setAddr(nce::mem::kPowerProSoftwareDate);
            s.bNCESWDate1 = true;
            f.send(f.command({op(Op::ReadMem16), s.byMemAddrHi, s.byMemAddrLo}));
            return;
        }
        if (!s.bNCESWDate2) {
            s.sNCERestore = f.reply().dataHex(0, 16);
            f.nextTag(16);
            f.setAddr(nce::mem::kPowerProSoftwareDate + 0x10);
            s.bNCESWDate2 = true;
            f.send(f.command({op(Op::ReadMem16), s.byMemAddrHi, s.byMemAddrLo}));
            return;
        }
        s.sNCERestore += f.reply().dataHex(0, 8);
    } else {
        s.sNCEBackup = f.reply().dataHex(0, 3);
    }
    s.bNCECmdSetup = s.bNCECmdVersn = s.bNCESWDate1 = s.bNCESWDate2 = false;

    // The rate the link runs at now, as the server stored it on connecting or on a new baud rate.
    s.sLinkRate = m_link.setting(QStringLiteral("Start/Rate"), s.sLinkRate);
    NceSetupData d = decode::setupArea(s.sNCERawResp, f.systemKind(), s.sLinkRate);
    d.versionText = decode::versionText(decode::hexByte(s.sNCEBackup, 0), decode::hexByte(s.sNCEBackup, 1),
                                        decode::hexByte(s.sNCEBackup, 2));
    if (!f.usb()) {
        QString date;
        for (int k = 0; k < 24; ++k)
            date += QChar(decode::hexByte(s.sNCERestore, k));
        s.sNCEBackup = date;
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
    m_link.setMemAccess(false);
    g.transfersOwned().iNCEMemArea = nce::MemArea::Memory;
    g.transfersOwned().iPollCount = 0;
    // Polling stays off while the setup window is open; the window gives it back when it closes.
    g.pollGate.keepHeld(PollGate::Carrier::Transfer);
    m_view.showSetupWindow(d);
    m_view.setBusy(false);
}

void SetupReadJob::setupFail()
{
    m_view.setBusy(false);
    f.failureMessage(false);
    s.sNCEBackup.clear();
    s.sNCERestore.clear();
    s.sNCERawResp.clear();
    s.bNCECmdSetup = s.bNCECmdVersn = s.bNCESWDate1 = s.bNCESWDate2 = false;
    f.linkRelease();
    f.flagReset();
    f.interfaceRelease();
}
