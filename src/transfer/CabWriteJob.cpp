#include "transfer/CabWriteJob.h"

#include "core/MorvaneState.h"
#include "nce/CommandString.h"
#include "nce/MemoryMap.h"
#include "nce/Protocol.h"
#include "transfer/BackupText.h"
#include "transfer/EngineFrame.h"
#include "transfer/EngineSupport.h"
#include "transfer/MemoryDecoders.h"
#include "transfer/TransferCabs.h"
#include "transfer/TransferItems.h"
#include "transfer/TransferLink.h"
#include "transfer/TransferView.h"

#include <algorithm>

using engine::op;
using nce::Op;

namespace {

// Serial cab write k (1-17): page offset and first character of the write image.
struct CabWriteSlot {
    int offset;
    int firstChar;
};
constexpr CabWriteSlot kCabWrites[18] = {{0, 0},      {0x20, 1},   {0x28, 9},  {0x30, 17}, {0x38, 25},  {0x40, 33},
                                         {0x50, 121}, {0x58, 129}, {0x88, 41}, {0x90, 49}, {0x98, 57},  {0xA0, 65},
                                         {0xA8, 73},  {0xB0, 81},  {0xB8, 89}, {0xC0, 97}, {0xC8, 105}, {0xD0, 113}};

// Page offset of character k (1-136) of the write image.
int imageOffset(int k)
{
    if (k <= 40)
        return 0x1F + k;
    if (k <= 120)
        return 0x88 + (k - 41);
    return 0x50 + (k - 121);
}

// Page offset of character k of the USB stepping: every byte goes back to the offset it came from, whether a
// backup is put back or a window's patched page is written.
int restoreOffset(int k)
{
    if (k <= 32)
        return 0x1F + k;
    if (k >= 129)
        return 0x7C + (k - 129);
    return 0x80 + (k - 33);
}

} // namespace

// ---- Cab memory writes -----------------------------------------------------------------------------------

CabWriteJob::CabWriteJob(EngineFrame &frame, const JobServices &services)
    : JobContext(frame, services)
{
}

bool CabWriteJob::running() const { return m_running; }

void CabWriteJob::step() { f.usb() ? usbCabWriteStep() : serialCabWriteStep(); }

bool CabWriteJob::buildCabImage(std::uint32_t page, QString *error)
{
    QString damage;
    const auto bytes = backup::cabPage(m_text, page, &damage);
    const bool twinBlock = f.usb() && f.twin() && page < 0x200;
    QList<int> needed;
    if (twinBlock) {
        for (int k : g.transfers().bHandRestore
                         ? QList<int>{97, 98, 99, 100, 101, 102, 103, 104, 113, 114, 115, 116, 117, 118, 119, 120}
                         : QList<int>{1, 2, 3, 4, 5, 6, 7, 8})
            needed << imageOffset(k);
    } else if (!f.usb()) {
        for (int k = 1; k <= 136; ++k)
            needed << imageOffset(k);
    } else {
        for (int k = 1; k <= 104; ++k)
            needed << restoreOffset(k);
        for (int k = 129; k <= 132; ++k)
            needed << restoreOffset(k);
    }
    if (!bytes || std::any_of(needed.begin(), needed.end(), [&](int o) { return bytes->at(o) < 0; })) {
        *error = !damage.isEmpty() ? damage
                                   : QStringLiteral("Cab Page %1 missing in Backup File")
                                         .arg(QStringLiteral("%1").arg(page, 4, 16, QLatin1Char('0')).toUpper());
        return false;
    }
    m_page = QByteArray(256, '\0');
    for (int o = 0; o < 256; ++o)
        m_page[o] = static_cast<char>(std::max(0, bytes->at(o)));
    m_image = QByteArray(136, '\0');
    for (int k = 1; k <= 136; ++k)
        m_image[k - 1] = m_page.at(imageOffset(k));
    return true;
}

int CabWriteJob::cabWriteByte(int k) const { return static_cast<std::uint8_t>(m_page.at(restoreOffset(k))); }

// Every page the write will reach must be in the text before the first byte goes out; the first page's image
// is built.
QString CabWriteJob::checkPages()
{
    if (f.usb())
        f.limitRangeEnd(nce::mem::kUsbLast);
    const std::uint32_t first = f.rangeStart() & 0xFF00u;
    QString error;
    const std::uint32_t top = f.usb() ? nce::mem::kUsbTop : nce::mem::kPowerProTop;
    for (std::uint32_t p = first; p <= f.rangeEnd() && p < top; p += 256) {
        if (f.usb() && f.twin() && p == 0x100)
            continue;
        if (!buildCabImage(p, &error))
            break;
    }
    if (error.isEmpty())
        buildCabImage(first, &error);
    return error;
}

QString CabWriteJob::startCabMemWrite(const WriteRequest &request)
{
    m_flags.beginCabWrite(request.area, request.purpose == WritePurpose::TwinHandheld);
    // Both windows write one cab's recall stack; the status window's write ends as its deallocation.
    m_oneCab = request.purpose == WritePurpose::CabAllocation || request.purpose == WritePurpose::CabStatus;
    m_statusWindow = request.purpose == WritePurpose::CabStatus;
    m_twinCab = request.twinCab;
    f.setRange(request.start, request.end);
    m_text = request.text;
    const std::uint32_t first = f.rangeStart() & 0xFF00u;
    const QString error = checkPages();
    if (!error.isEmpty()) {
        m_view.message(error, QStringLiteral("Incorrect File Format"), MessageIcon::Exclamation);
        m_view.closeProgress();
        if (m_oneCab && !m_statusWindow)
            m_view.cabWriteFailed(true);
        m_oneCab = m_statusWindow = false;
        m_flags.endHandRestore();
        m_flags.resetArea();
        g.pollGate.releaseTransfer();
        f.interfaceRelease();
        return error;
    }
    m_group = 1;
    f.begin(*this);
    m_running = true;
    f.takeLink();
    m_twinBlock = QByteArray(nce::mem::kDccTwinWritable, '\0');
    f.startTags(0x21);
    f.setAddr(first + 0x20);
    if (f.usb() && f.twin() && first < 0x200)
        f.setAddr(nce::kTwinCabBlock);
    startCabPage(false);
    return {};
}

// The first command of a page: the memory pointer on USB, the first eight bytes on the serial station
// (after the pause between writes, except for the very first).
void CabWriteJob::startCabPage(bool paced)
{
    if (f.usb()) {
        m_respCount = 0;
        f.sendSetPointer();
        return;
    }
    const QByteArray c = f.writeCommand({op(Op::WriteMem8), f.addrHi(), f.addrLo()}, m_image.mid(0, 8));
    if (paced)
        f.sendLater(c, f.timing().cabWritePause);
    else
        f.send(c);
}

void CabWriteJob::serialCabWriteStep()
{
    if (!f.restoreReplyGood()) {
        cabWriteFail();
        return;
    }
    ++m_group;
    if (m_group >= 18) {
        cabWritePageDone();
        return;
    }
    const CabWriteSlot w = kCabWrites[m_group];
    f.setAddrLo(static_cast<std::uint8_t>(w.offset));
    f.nextTag(1);
    const double span = double(f.rangeEnd()) - double(f.rangeStart()) + 16.0;
    m_view.setProgress(std::clamp((double(f.addr()) - double(f.rangeStart())) * 100.0 / span, 0.0, 100.0));
    f.sendLater(f.writeCommand({op(Op::WriteMem8), f.addrHi(), f.addrLo()}, m_image.mid(w.firstChar - 1, 8)),
                f.timing().cabWritePause);
}

void CabWriteJob::cabWritePageDone()
{
    m_group = 1;
    const std::uint32_t next = (static_cast<std::uint32_t>(f.addrHi()) + 1) * 256;
    const std::uint32_t top = f.usb() ? nce::mem::kUsbTop : nce::mem::kPowerProTop;
    if (next > f.rangeEnd() || next >= top) {
        cabWriteFinish();
        return;
    }
    QString error;
    if (!buildCabImage(next, &error)) {
        cabWriteFail();
        return;
    }
    f.nextTag(1);
    f.setAddr(next + 0x20);
    startCabPage(true);
}

void CabWriteJob::usbCabWriteStep()
{
    if (f.twin() && f.addrHi() <= 1) {
        twinBlockStep();
        return;
    }
    const bool lenient = f.twin() && m_respCount < 4;
    if (!(lenient ? f.reply().complete() && f.reply().tag() == f.expectedTag() : f.restoreReplyGood())) {
        cabWriteFail();
        return;
    }
    if (m_respCount == 104) {
        cabWritePageDone();
        return;
    }
    if (m_respCount == 32) {
        m_respCount = 128;
        f.nextTag(1);
        f.expectReply(1);
        f.setAddrLo(0x7C);
        f.send(f.command({op(Op::SetMemPointer), f.addrHi(), f.addrLo()}));
        return;
    }
    if (m_respCount == 132)
        m_respCount = 32;
    f.nextTag(1);
    ++m_group;
    const double span = double(f.rangeEnd()) - double(f.rangeStart()) + 16.0;
    m_view.setProgress(std::clamp((f.addrHi() * 256.0 + m_group - double(f.rangeStart())) * 100.0 / span, 0.0, 100.0));
    f.expectReply(1);
    ++m_respCount;
    f.send(f.command({op(Op::WriteMemAtPointer), cabWriteByte(m_respCount)}));
}

// The DCC Twin keeps both its cabs in one block; the block is read whole before it is patched, so that the
// write gives back every byte it does not own exactly as the command station holds it.
void CabWriteJob::twinBlockStep()
{
    constexpr int kReads = nce::mem::kDccTwinWritable / 4; // 23
    constexpr int kWriteStart = kReads + 1;
    const int n = m_respCount;
    const bool reading = n >= 1 && n <= kReads;
    const bool good = reading ? f.reply().complete() && f.reply().tag() == f.expectedTag() && f.reply().received() == 4
                              : f.restoreReplyGood();
    if (!good) {
        cabWriteFail();
        return;
    }
    m_view.setProgressCaption(QStringLiteral("NCE Data Transfer - DCC Twin Status"));
    m_view.setProgress(100.0 * n / (kWriteStart + nce::mem::kDccTwinWritable));
    if (n == 0 || (reading && n < kReads)) {
        if (reading)
            m_twinBlock.replace((n - 1) * 4, 4, f.replyData(0, 4));
        ++m_respCount;
        f.nextTag(4);
        f.expectReply(4);
        f.send(f.command({op(Op::ReadMemAtPointer), 4}));
        return;
    }
    if (n == kReads) {
        m_twinBlock.replace((n - 1) * 4, 4, f.replyData(0, 4));
        // Eight bytes of the write image from its character firstChar on.
        auto image = [&](int firstChar) { return m_image.mid(firstChar - 1, 8); };
        m_twinBlock[83] = char(0x80);
        if (g.transfers().bHandRestore) {
            m_twinBlock.replace(68, 8, image(97));
            m_twinBlock.replace(84, 8, image(113));
        } else if (m_twinCab == 0) {
            m_twinBlock.replace(68, 8, image(1));
        } else if (m_twinCab == 1) {
            m_twinBlock.replace(84, 8, image(1));
        }
        m_respCount = kWriteStart;
        f.nextTag(1);
        f.expectReply(1);
        f.setAddr(nce::kTwinCabBlock);
        f.send(f.command({op(Op::SetMemPointer), f.addrHi(), f.addrLo()}));
        return;
    }
    const int written = n - kWriteStart;
    if (written < nce::mem::kDccTwinWritable) {
        ++m_respCount;
        f.nextTag(1);
        f.expectReply(1);
        f.send(f.command({op(Op::WriteMemAtPointer), static_cast<std::uint8_t>(m_twinBlock.at(written))}));
        return;
    }
    m_group = 1;
    f.setAddrHi(2);
    m_view.setProgressCaption(QStringLiteral("NCE Data Transfer - Handheld Status"));
    if (f.rangeEnd() < 0x0200) {
        cabWriteFinish();
        return;
    }
    QString error;
    if (!buildCabImage(0x0200, &error)) {
        cabWriteFail();
        return;
    }
    f.nextTag(1);
    f.setAddr(0x0220);
    m_respCount = 0;
    f.sendSetPointer();
}

void CabWriteJob::cabWriteFinish()
{
    m_view.closeProgress();
    m_running = false;
    m_link.setMemAccess(false);
    m_view.setBusy(false);
    m_flags.resetArea();
    if (!f.usb()) {
        f.send(nce::commandString(0, {nce::byte(Op::SoftReset)}), false);
    }
    CabWriteEnd end = CabWriteEnd::HandRestore;
    QString text = QStringLiteral("Cab Allocation Updated ");
    QString title = QStringLiteral("NCE Cab Deallocate");
    if (m_oneCab && m_statusWindow)
        end = CabWriteEnd::HandSetupDealloc;
    else if (m_oneCab && g.link().bCabDeAlloc)
        end = CabWriteEnd::AllocDealloc;
    else if (m_oneCab) {
        end = CabWriteEnd::Alloc;
        title = QStringLiteral("NCE Cab Allocate");
    } else {
        text = QStringLiteral("Handheld Cab Data Restored ");
        title = QStringLiteral("NCE Restore Complete");
    }
    m_view.message(text, title, MessageIcon::Information);
    m_view.cabWriteFinished(end);
    m_statusWindow = m_oneCab = false;
    m_flags.endCabWrite();
    g.pollGate.releaseTransfer();
    f.linkRelease();
    m_view.releaseInterface();
    m_link.setNCEMenuOn(true);
    m_view.setOperateEnabled(end != CabWriteEnd::Alloc);
}

void CabWriteJob::cabWriteFail()
{
    m_view.closeProgress();
    m_view.setBusy(false);
    const bool allocWindow = m_oneCab && !m_statusWindow;
    m_running = m_oneCab = m_statusWindow = false;
    m_flags.endHandRestore();
    m_view.cabWriteFailed(allocWindow);
    if (f.usb()) {
        m_link.linkLost(false);
        m_view.connectionLost();
    }
    f.failureMessage(!f.usb());
    f.linkRelease();
    f.flagReset();
    f.interfaceRelease();
}
