/*
 * Turns one diagram cell into a CellLook and draws it, then draws a whole diagram as a grid of
 * such cells. look reads the cell's element, path, attribute and block codes from the clsMimic
 * record, and the block, tracking, turnout and link tables of MorvaneState. paintCell draws the
 * picture first and the text over it, with textArea and textFont fitting the text. Nothing is kept
 * between calls.
 */
#include "mimic/MimicPainter.h"

#include "core/MorvaneState.h"
#include "mimic/CellPictures.h"
#include "core/TextFormat.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

namespace {
const QColor kBlockNumber(0x33, 0x66, 0xFF), kTrackedLoco(0x01, 0xAA, 0x33), kRedNumber(255, 0, 0);

} // namespace

QString MimicPainter::codeText(std::uint8_t element, std::uint8_t path)
{
    // The element is written in hex without padding and the path is padded to two digits: element
    // 0x5 with path 0x3 gives "503", and element 0xA4 with path 0x21 gives "A421".
    return QString::number(element, 16).toUpper() + QStringLiteral("%1").arg(path, 2, 16, QLatin1Char('0')).toUpper();
}

bool MimicPainter::blockOccupied(const MorvaneState &tables, int block)
{
    constexpr quint16 kOccupied = 0x0800;
    // Bit 0x0800 of a block's word marks it occupied. Block 0 and numbers at or past the table's
    // size read as free, so the table is never indexed outside its range.
    return block > 0 && block < MorvaneState::Turnouts && (quint16(tables.blocks().BlockTable[size_t(block)]) & kOccupied);
}

CellLook MimicPainter::look(const clsMimic &m, int c, int r, const MorvaneState &tables)
{
    CellLook l;
    const std::uint8_t e = m.CellElement(c, r);
    const int k = clsMimic::displayClass(e);
    const quint16 attr = m.CellAttrib(c, r);
    const bool boldFlag = attr & clsMimic::AttrBold;

    if (e != 0) {
        // The picture is looked up by the cell's exact codes. When no picture has those codes, the
        // display class itself is the picture number, with classes 16 to 19 moved to 67 to 70. An
        // empty cell (element 0) gets no picture.
        l.picture = CellPictures::findByCode(codeText(e, m.CellPath(c, r)));
        if (l.picture == 0)
            l.picture = k >= 16 && k <= 19 ? k + 51 : k;
        if (clsMimic::showsOccupancy(e) && blockOccupied(tables, m.blockOf(c, r)))
            l.picture = CellPictures::occupied(l.picture);
    }

    // The track classes share this rule. A cell shows its own text unless it asks to show its
    // block. It then shows the tracked loco address (low 14 bits of the block's first occupancy
    // entry) in green, or else the block number, either one as four digits.
    auto blockRule = [&] {
        l.bold = boldFlag;
        if (!(attr & clsMimic::AttrShowBlock)) {
            l.text = m.CellText(c, r);
            return;
        }
        const int block = m.blockOf(c, r);
        if (attr & clsMimic::AttrShowLoco) {
            l.text = TextFormat::Zeros(tables.tracking().BlockOccupancy[size_t(block)][0] & 0x3FFF, 4);
            l.colour = kTrackedLoco;
        } else {
            l.text = TextFormat::Zeros(block, 4);
            l.colour = kBlockNumber;
        }
    };
    // The track classes differ only in where the text sits: at the top for 2, 5 and 6, at the
    // bottom for 3 and 4, and centred for 7 and 8.
    if (k == 2 || k == 5 || k == 6) {
        blockRule();
        l.align = Qt::AlignHCenter | Qt::AlignTop;
    } else if (k == 3 || k == 4) {
        blockRule();
        l.align = Qt::AlignHCenter | Qt::AlignBottom;
    } else if (k == 7 || k == 8) {
        blockRule();
    } else if (k >= 9 && k <= 12) {
        // A turnout's number is shown below the picture for classes 9 and 10 and above it for 11
        // and 12. Bit 0x40 of the turnout's first table word slants it.
        const int t = m.CellTurnout(c, r);
        l.text = TextFormat::Zeros(t, 4);
        l.bold = true;
        l.align = Qt::AlignHCenter | (k <= 10 ? Qt::AlignBottom : Qt::AlignTop);
        if (t > 0 && t < MorvaneState::Turnouts)
            l.italic = quint16(tables.turnouts().TurnoutTable[size_t(t)][0]) & 0x40;
        // On a plain NCE USB link without memory access the number is never red, whatever the
        // cell's attribute says.
        const bool plain = tables.link().bNCEUSB && !tables.link().bUSBMemAccess;
        if ((attr & clsMimic::AttrRedNumber) && !plain)
            l.colour = kRedNumber;
    } else if (k == 13 || k == 14) {
        l.text = m.CellText(c, r);
        l.bold = true;
        if (k == 13)
            l.textTo = qreal(CellPictures::BraceEast) / CellPictures::Width;
        else
            l.textFrom = qreal(CellPictures::BraceWest) / CellPictures::Width;
    } else {
        l.text = m.CellText(c, r);
        l.bold = boldFlag;
    }
    return l;
}

QRectF MimicPainter::textArea(const QRectF &cell, const CellLook &look)
{
    const QRectF inner = cell.adjusted(1, 0, -1, 0);
    return QRectF(inner.left() + inner.width() * look.textFrom, inner.top(),
                  inner.width() * (look.textTo - look.textFrom), inner.height());
}

QFont MimicPainter::textFont(const QRectF &cell, const CellLook &look, QFont f)
{
    f.setBold(look.bold);
    f.setItalic(look.italic);
    // The starting size is 36% of the cell height and never below 6 pixels, so a 40-pixel cell
    // starts at 14.
    int size = qMax(6, int(cell.height() * 0.36));
    f.setPixelSize(size);
    if (look.textFrom == 0 && look.textTo == 1)
        return f;
    const QRectF area = textArea(cell, look);
    // The size drops one pixel at a time until the word-wrapped text fits the area in both
    // directions. If nothing fits, the loop stops at 6 and the text is drawn at that size anyway.
    for (; size > 6; --size) {
        f.setPixelSize(size);
        const QRectF used = QFontMetricsF(f).boundingRect(area, int(look.align) | Qt::TextWordWrap, look.text);
        if (used.width() <= area.width() && used.height() <= area.height())
            break;
    }
    f.setPixelSize(size);
    return f;
}

void MimicPainter::paintCell(QPainter &p, const QRectF &cell, const CellLook &look)
{
    if (look.picture)
        CellPictures::draw(p, cell, look.picture);
    if (look.text.isEmpty())
        return;
    p.setFont(textFont(cell, look, p.font()));
    p.setPen(look.colour);
    p.drawText(textArea(cell, look), int(look.align) | Qt::TextWordWrap, look.text);
}

void MimicPainter::paint(QPainter &p, const QRectF &area, const clsMimic &m, const MorvaneState &tables, bool gridLines)
{
    p.fillRect(area, Qt::white);
    const qreal w = area.width() / clsMimic::Size, h = area.height() / clsMimic::Size;
    for (int r = 0; r < clsMimic::Size; ++r)
        for (int c = 0; c < clsMimic::Size; ++c)
            paintCell(p, QRectF(area.left() + c * w, area.top() + r * h, w, h), look(m, c, r, tables));
    if (gridLines) {
        // Width 0 gives a cosmetic pen. Only the inner lines are drawn, not the border.
        p.setPen(QPen(QColor(192, 192, 192), 0));
        for (int i = 1; i < clsMimic::Size; ++i) {
            p.drawLine(QPointF(area.left() + i * w, area.top()), QPointF(area.left() + i * w, area.bottom()));
            p.drawLine(QPointF(area.left(), area.top() + i * h), QPointF(area.right(), area.top() + i * h));
        }
    }
}
