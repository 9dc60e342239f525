#include "transfer/CabPagePatch.h"

#include "transfer/BackupText.h"

namespace {

constexpr CabPagePatch::Layout kPowerPro{{0x20, 0x34, 0x88, 0x9C, 0xB0, 0xC4}, 18, 0x50, 16};
constexpr CabPagePatch::Layout kUsb{{0x20, 0x2D, 0x88, 0x98, 0xA8, 0xB8}, 13, 0x3A, 6};

void put(QByteArray &page, int offset, const QString &hex, int bytes)
{
    const QByteArray b = QByteArray::fromHex(hex.left(2 * bytes).leftJustified(2 * bytes, QLatin1Char('0')).toLatin1());
    page.replace(offset, bytes, b.leftJustified(bytes, '\0'));
}

} // namespace

const CabPagePatch::Layout &CabPagePatch::layout(bool usb) { return usb ? kUsb : kPowerPro; }

QByteArray CabPagePatch::patchedPage(bool usb, const NceCabData &rec)
{
    QByteArray page = rec.MemoryPage;
    const Layout &l = layout(usb);
    for (int n = 0; n < 6; ++n)
        put(page, l.entries[size_t(n)], rec.Loco[size_t(n)], l.entryBytes);
    put(page, l.params, rec.CabParams, l.paramBytes);
    return page;
}

CabPagePatch::Result CabPagePatch::pageText(std::uint32_t pageStart, bool usb, const NceCabData &rec)
{
    if (rec.MemoryPage.size() != 256)
        return {{}, QStringLiteral("The memory of this Cab has not been read")};
    const QString hex = QString::fromLatin1(patchedPage(usb, rec).toHex().toUpper());
    QString text;
    for (int l = 0; l < 16; ++l)
        text += backup::line(BackupLineForm::Plain, pageStart + 16 * std::uint32_t(l), hex.mid(32 * l, 32));
    return {text + QStringLiteral("\r\n"), {}};
}
