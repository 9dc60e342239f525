/*
 * Paints each picture named by a key with QPainter. A table built once maps every key to a shape,
 * a colour and an optional label, and `pixmap` paints that shape on a transparent square of the
 * asked size. Keys of shape Picto go to `drawPictogram`, which picks the drawing from the key's
 * text on a 16-unit grid and fills it with the table's colour, so Enable/Disable or Active pairs
 * share one drawing in two colours. `icon` bundles three sizes of one key; `artwork` paints the
 * few larger pictures at any size.
 */
#include "core/Pictures.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

namespace {

enum class Shape { Label, Lamp, ArrowUp, ArrowDown, Undo, Redo, Stop, Warn, PowerOff, Picto };

struct Look {
    Shape shape;
    QColor colour;
    QString label;
};

// Built on the first call through a function-local static, so the hash is filled once and shared
// by every later lookup. Keys match exactly and are case-sensitive.
const QHash<QString, Look> &looks()
{
    static const QHash<QString, Look> table = [] {
        QHash<QString, Look> t;
        // These colours are shared by groups of buttons: file, edit, list and mimic commands, plus
        // an off and on pair for switches.
        const QColor file(0x2e, 0x6d, 0xb4), edit(0x3a, 0x8f, 0x5c), list(0x7a, 0x5c, 0xa8), mimic(0xb8, 0x6b, 0x1f);
        const QColor off(0x90, 0x90, 0x90), on(0x2e, 0xa0, 0x44);
        t.insert(QStringLiteral("New"), {Shape::Picto, file, {}});
        t.insert(QStringLiteral("Open"), {Shape::Picto, file, {}});
        t.insert(QStringLiteral("OpenMerge"), {Shape::Picto, file, {}});
        t.insert(QStringLiteral("AutoLoadEnable"), {Shape::Picto, on, {}});
        t.insert(QStringLiteral("AutoLoadDisable"), {Shape::Picto, off, {}});
        t.insert(QStringLiteral("SaveAs"), {Shape::Picto, file, {}});
        t.insert(QStringLiteral("SaveCheck"), {Shape::Picto, file, {}});
        t.insert(QStringLiteral("Print"), {Shape::Picto, file, {}});
        t.insert(QStringLiteral("Cut"), {Shape::Picto, edit, {}});
        t.insert(QStringLiteral("CutAppend"), {Shape::Picto, edit, {}});
        t.insert(QStringLiteral("Copy"), {Shape::Picto, edit, {}});
        t.insert(QStringLiteral("CopyAppend"), {Shape::Picto, edit, {}});
        t.insert(QStringLiteral("Paste"), {Shape::Picto, edit, {}});
        t.insert(QStringLiteral("Empty"), {Shape::Picto, edit, {}});
        t.insert(QStringLiteral("Undo"), {Shape::Picto, edit, {}});
        t.insert(QStringLiteral("Redo"), {Shape::Picto, edit, {}});
        t.insert(QStringLiteral("InsertBlank"), {Shape::Picto, edit, {}});
        t.insert(QStringLiteral("Delete"), {Shape::Picto, QColor(0xc0, 0x39, 0x2b), {}});
        t.insert(QStringLiteral("Find"), {Shape::Picto, list, {}});
        t.insert(QStringLiteral("FileOrder"), {Shape::Picto, list, {}});
        t.insert(QStringLiteral("Refresh"), {Shape::Picto, list, {}});
        t.insert(QStringLiteral("EditCV"), {Shape::Picto, list, {}});
        t.insert(QStringLiteral("Operate"), {Shape::Picto, list, {}});
        t.insert(QStringLiteral("RouteMacroTable"), {Shape::Picto, list, {}});
        t.insert(QStringLiteral("AIUAlloc"), {Shape::Picto, on, {}});
        t.insert(QStringLiteral("NoAIUAlloc"), {Shape::Picto, off, {}});
        t.insert(QStringLiteral("MimicLoadEnable"), {Shape::Picto, on, {}});
        t.insert(QStringLiteral("MimicLoadDisable"), {Shape::Picto, off, {}});
        t.insert(QStringLiteral("MimicUndo"), {Shape::Picto, mimic, {}});
        t.insert(QStringLiteral("MimicRedo"), {Shape::Picto, mimic, {}});
        t.insert(QStringLiteral("FindRoute"), {Shape::Picto, mimic, {}});
        // Active variants differ from their plain keys only in colour; drawPictogram matches them
        // by prefix.
        t.insert(QStringLiteral("FindRouteActive"), {Shape::Picto, QColor(0xe0, 0x40, 0x20), {}});
        t.insert(QStringLiteral("EditMimic"), {Shape::Picto, mimic, {}});
        t.insert(QStringLiteral("EditMimicActive"), {Shape::Picto, QColor(0xe0, 0x40, 0x20), {}});
        t.insert(QStringLiteral("OneClick"), {Shape::Picto, mimic, {}});
        t.insert(QStringLiteral("OneClickActive"), {Shape::Picto, QColor(0xe0, 0x40, 0x20), {}});
        t.insert(QStringLiteral("Help"), {Shape::Picto, QColor(0x1f, 0x5f, 0x8f), {}});
        t.insert(QStringLiteral("ArrowUp"), {Shape::ArrowUp, QColor(0x40, 0x40, 0x40), {}});
        t.insert(QStringLiteral("ArrowDown"), {Shape::ArrowDown, QColor(0x40, 0x40, 0x40), {}});
        t.insert(QStringLiteral("imgUSBRed"), {Shape::Lamp, QColor(0xd0, 0x20, 0x20), {}});
        t.insert(QStringLiteral("imgUSBYel"), {Shape::Lamp, QColor(0xe8, 0xc0, 0x10), {}});
        t.insert(QStringLiteral("imgUSBGrn"), {Shape::Lamp, QColor(0x20, 0xb0, 0x30), {}});
        t.insert(QStringLiteral("imgUSBBlu"), {Shape::Lamp, QColor(0x20, 0x60, 0xd0), {}});
        t.insert(QStringLiteral("imgUSBPrev"), {Shape::Lamp, QColor(0x80, 0x80, 0x80), {}});
        // Eight set lamps with hues 0, 45, ... 315 degrees at the same saturation and value, so
        // the sets differ only in hue.
        for (int i = 0; i < 8; ++i)
            t.insert(QStringLiteral("imgUSBSet%1").arg(i), {Shape::Lamp, QColor::fromHsv(i * 45, 200, 220), {}});
        t.insert(QStringLiteral("imgPwrCab"), {Shape::Label, QColor(0x20, 0x20, 0x60), QStringLiteral("PC")});
        t.insert(QStringLiteral("imgSmBoost"), {Shape::Label, QColor(0x20, 0x20, 0x60), QStringLiteral("SB")});
        t.insert(QStringLiteral("imgPwrPro"), {Shape::Label, QColor(0x20, 0x20, 0x60), QStringLiteral("PP")});
        t.insert(QStringLiteral("imgAllSyst"), {Shape::Label, QColor(0x20, 0x20, 0x60), QStringLiteral("*")});
        t.insert(QStringLiteral("imgUndefnd"), {Shape::Label, off, QStringLiteral("?")});
        t.insert(QStringLiteral("imgInstance0"), {Shape::Label, file, QStringLiteral("1")});
        t.insert(QStringLiteral("imgInstance1"), {Shape::Label, file, QStringLiteral("2")});
        t.insert(QStringLiteral("imgStatusRead"), {Shape::Label, list, QStringLiteral("\u21c4")});
        t.insert(QStringLiteral("imgPC"), {Shape::Label, off, QStringLiteral("PC")});
        t.insert(QStringLiteral("imgAtari"), {Shape::Label, off, QStringLiteral("A")});
        t.insert(QStringLiteral("imgUAStop"), {Shape::Stop, QColor(0xd0, 0x10, 0x10), {}});
        t.insert(QStringLiteral("imgUAWarn"), {Shape::Warn, QColor(0xf0, 0xc0, 0x00), {}});
        t.insert(QStringLiteral("imgPwrOff"), {Shape::PowerOff, QColor(0xd0, 0x10, 0x10), {}});
        t.insert(QStringLiteral("Morvane"), {Shape::Label, QColor(0x1f, 0x4e, 0x79), QStringLiteral("M")});
        return t;
    }();
    return table;
}

// The toolbar's pictograms, drawn on a grid of 16 units in the style of the list's item pictures: dark outlines
// filled with the button's colour (grey while a switch is off).
void drawPage(QPainter &p, qreal u, qreal x, qreal y, qreal w, qreal h)
{
    // The outline of a sheet with its top-right corner cut 3 units down and across. x, y, w and h
    // are in units and are scaled by u into pixels.
    QPainterPath page;
    page.moveTo(x * u, y * u);
    page.lineTo((x + w - 3) * u, y * u);
    page.lineTo((x + w) * u, (y + 3) * u);
    page.lineTo((x + w) * u, (y + h) * u);
    page.lineTo(x * u, (y + h) * u);
    page.closeSubpath();
    p.drawPath(page);
}

void drawFolder(QPainter &p, qreal u)
{
    QPainterPath f;
    f.moveTo(1 * u, 4 * u);
    f.lineTo(6 * u, 4 * u);
    f.lineTo(7.5 * u, 5.5 * u);
    f.lineTo(15 * u, 5.5 * u);
    f.lineTo(15 * u, 13.5 * u);
    f.lineTo(1 * u, 13.5 * u);
    f.closeSubpath();
    p.drawPath(f);
}

void drawPlus(QPainter &p, qreal u, qreal cx, qreal cy)
{
    // save/restore keeps the caller's pen, so outlines drawn after the plus keep their width and
    // colour.
    p.save();
    p.setPen(QPen(QColor(0x10, 0x80, 0x10), 2 * u, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF((cx - 2.5) * u, cy * u), QPointF((cx + 2.5) * u, cy * u));
    p.drawLine(QPointF(cx * u, (cy - 2.5) * u), QPointF(cx * u, (cy + 2.5) * u));
    p.restore();
}

void drawTick(QPainter &p, qreal u, qreal x, qreal y)
{
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x10, 0x80, 0x10), 1.8 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(
        QPolygonF({QPointF(x * u, (y + 2) * u), QPointF((x + 1.8) * u, (y + 3.8) * u), QPointF((x + 5) * u, y * u)}));
    p.restore();
}

void drawFloppy(QPainter &p, qreal u, const QColor &c)
{
    // The brush is left white; callers drawing after this set their own brush.
    p.setBrush(c);
    p.drawRoundedRect(QRectF(1.5 * u, 1.5 * u, 13 * u, 13 * u), 1 * u, 1 * u);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4 * u, 1.5 * u, 8 * u, 4.5 * u));
    p.drawRect(QRectF(3.5 * u, 9 * u, 9 * u, 5.5 * u));
}

void drawScissors(QPainter &p, qreal u)
{
    p.save();
    // The blades are drawn without a brush. The rings are drawn after restore with the caller's
    // brush, so they fill with the button colour.
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(4 * u, 1.5 * u), QPointF(10.5 * u, 10 * u));
    p.drawLine(QPointF(10 * u, 1.5 * u), QPointF(3.5 * u, 10 * u));
    p.restore();
    p.drawEllipse(QPointF(3.5 * u, 12 * u), 2.2 * u, 2.2 * u);
    p.drawEllipse(QPointF(10.5 * u, 12 * u), 2.2 * u, 2.2 * u);
}

void drawTwoPages(QPainter &p, qreal u, const QColor &c)
{
    // The back page is lighter and drawn first, so the front page, offset 4 units right and 2.5
    // down, covers it.
    p.setBrush(c.lighter(150));
    drawPage(p, u, 1.5, 1.5, 8.5, 10.5);
    p.setBrush(c);
    drawPage(p, u, 5.5, 4, 8.5, 10.5);
}

void drawClipboard(QPainter &p, qreal u, const QColor &c)
{
    p.setBrush(c);
    p.drawRoundedRect(QRectF(2.5 * u, 2.5 * u, 11 * u, 12.5 * u), 1 * u, 1 * u);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5 * u, 5 * u, 7 * u, 8.5 * u));
    p.setBrush(QColor(0x80, 0x80, 0x80));
    // The clip is drawn last so it overlaps the board's top edge.
    p.drawRoundedRect(QRectF(5.5 * u, 1 * u, 5 * u, 3 * u), 0.8 * u, 0.8 * u);
}

void drawCircularArrow(QPainter &p, qreal u, const QColor &c, const QRectF &box)
{
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c.darker(130), 2 * u, Qt::SolidLine, Qt::FlatCap));
    // Qt arc angles are in sixteenths of a degree, counter-clockwise from three o'clock. This arc
    // runs from 60 to 340 degrees, leaving an 80-degree gap on the upper right for the head.
    p.drawArc(box, 60 * 16, 280 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(c.darker(130));
    // The tip lies a quarter of the box width right of centre and 7% below the top, which is
    // exactly where the arc starts at 60 degrees.
    const QPointF tip(box.center().x() + box.width() / 2 * 0.5, box.top() + box.height() * 0.07);
    p.drawPolygon(QPolygonF(
        {tip + QPointF(-1 * u, -2.2 * u), tip + QPointF(2.8 * u, 0.6 * u), tip + QPointF(-1.2 * u, 2.4 * u)}));
    p.restore();
}

void drawTrack(QPainter &p, qreal u, const QColor &c)
{
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c.darker(120), 1.8 * u, Qt::SolidLine, Qt::RoundCap));
    // A straight rail at y = 11, plus a diverging leg that leaves 4 units in, rises to y = 4 and
    // runs on to the right edge: a turnout.
    p.drawLine(QPointF(1 * u, 11 * u), QPointF(15 * u, 11 * u));
    p.drawLine(QPointF(4 * u, 11 * u), QPointF(11 * u, 4 * u));
    p.drawLine(QPointF(11 * u, 4 * u), QPointF(15 * u, 4 * u));
    p.restore();
}

void drawMagnifier(QPainter &p, qreal u, qreal cx, qreal cy, qreal r)
{
    p.save();
    p.setBrush(QColor(0xd8, 0xec, 0xff));
    p.drawEllipse(QPointF(cx * u, cy * u), r * u, r * u);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 2 * u, Qt::SolidLine, Qt::RoundCap));
    // Setting d to 0.72 r on each axis starts the handle just outside the rim, since r·cos 45° ≈
    // 0.707 r. The handle then runs 0.9 r further on each axis.
    const qreal d = r * 0.72;
    p.drawLine(QPointF((cx + d) * u, (cy + d) * u), QPointF((cx + d + r * 0.9) * u, (cy + d + r * 0.9) * u));
    p.restore();
}

void drawPictogram(QPainter &p, const QString &key, const QColor &c, int size)
{
    // One unit is a sixteenth of the side: u = 1 at 16 px and 2 at 32 px. The outline pen is
    // size/24 pixels but never under 1, for example 1.33 at 32.
    const qreal u = size / 16.0;
    p.setPen(QPen(QColor(0x20, 0x20, 0x20), qMax(1.0, size / 24.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(c);
    // The order of the chain matters: exact keys first, then prefixes, then the Undo/Redo suffix
    // test. MimicUndo and MimicRedo match no earlier branch, so they get the curved arrow in the
    // mimic colour. A key matching no branch leaves only the transparent background.
    const QString k = key;
    if (k == QLatin1String("New")) {
        p.setBrush(Qt::white);
        drawPage(p, u, 3, 1.5, 10, 13);
        drawPlus(p, u, 8, 9);
    } else if (k == QLatin1String("Open")) {
        drawFolder(p, u);
    } else if (k == QLatin1String("OpenMerge")) {
        drawFolder(p, u);
        drawPlus(p, u, 11, 9.5);
    } else if (k.startsWith(QLatin1String("AutoLoad"))) {
        drawFolder(p, u);
        p.setBrush(Qt::white);
        // A white clock face over the folder, with hands at twelve and three.
        p.drawEllipse(QPointF(10.5 * u, 10 * u), 3.6 * u, 3.6 * u);
        p.drawLine(QPointF(10.5 * u, 10 * u), QPointF(10.5 * u, 7.6 * u));
        p.drawLine(QPointF(10.5 * u, 10 * u), QPointF(12.3 * u, 10 * u));
    } else if (k == QLatin1String("SaveAs")) {
        drawFloppy(p, u, c);
    } else if (k == QLatin1String("SaveCheck")) {
        drawFloppy(p, u, c);
        drawTick(p, u, 5.2, 9.5);
    } else if (k == QLatin1String("Print")) {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4 * u, 1.5 * u, 8 * u, 5 * u));
        p.setBrush(c);
        p.drawRoundedRect(QRectF(1.5 * u, 6 * u, 13 * u, 6 * u), 1 * u, 1 * u);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4 * u, 10 * u, 8 * u, 4.5 * u));
    } else if (k == QLatin1String("Cut") || k == QLatin1String("CutAppend")) {
        drawScissors(p, u);
        // CutAppend and CopyAppend add a plus in the top-right corner to their base drawing.
        if (k == QLatin1String("CutAppend"))
            drawPlus(p, u, 12.5, 4);
    } else if (k == QLatin1String("Copy") || k == QLatin1String("CopyAppend")) {
        drawTwoPages(p, u, c);
        if (k == QLatin1String("CopyAppend"))
            drawPlus(p, u, 12.5, 3.5);
    } else if (k == QLatin1String("Paste")) {
        drawClipboard(p, u, c);
    } else if (k == QLatin1String("Empty")) {
        drawClipboard(p, u, c);
        // A cross drawn over the clipboard's white sheet.
        p.setPen(QPen(QColor(0xc0, 0x20, 0x20), 1.8 * u, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5.5 * u, 6.5 * u), QPointF(10.5 * u, 12 * u));
        p.drawLine(QPointF(10.5 * u, 6.5 * u), QPointF(5.5 * u, 12 * u));
    } else if (k == QLatin1String("InsertBlank")) {
        p.setBrush(Qt::white);
        // Three blank rows, 3 units tall and 4.5 apart, with the plus to their right.
        for (int row = 0; row < 3; ++row)
            p.drawRect(QRectF(1.5 * u, (2 + row * 4.5) * u, 9 * u, 3 * u));
        drawPlus(p, u, 12.5, 8);
    } else if (k == QLatin1String("Delete")) {
        // Here the pen itself takes the button colour, so the cross is stroked in it rather than
        // outlined.
        p.setPen(QPen(c, 3 * u, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5 * u, 3.5 * u), QPointF(12.5 * u, 12.5 * u));
        p.drawLine(QPointF(12.5 * u, 3.5 * u), QPointF(3.5 * u, 12.5 * u));
    } else if (k == QLatin1String("Find")) {
        drawMagnifier(p, u, 6.5, 6.5, 4.5);
    } else if (k == QLatin1String("FileOrder")) {
        p.setBrush(Qt::white);
        drawPage(p, u, 1.5, 1.5, 9, 13);
        for (int row = 0; row < 4; ++row)
            p.drawLine(QPointF(3.5 * u, (4.5 + row * 2.7) * u), QPointF(8.5 * u, (4.5 + row * 2.7) * u));
        // With the pen off, the arrow's shaft and head are solid in the button colour.
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRect(QRectF(12 * u, 2 * u, 1.6 * u, 9 * u));
        p.drawPolygon(QPolygonF({QPointF(10 * u, 10.5 * u), QPointF(15.6 * u, 10.5 * u), QPointF(12.8 * u, 14.5 * u)}));
    } else if (k == QLatin1String("Refresh")) {
        drawCircularArrow(p, u, c, QRectF(2.5 * u, 2.5 * u, 11 * u, 11 * u));
    } else if (k == QLatin1String("EditCV")) {
        // Three sliders: the decoder's settings.
        for (int i = 0; i < 3; ++i) {
            const qreal x = (3.5 + i * 4.5) * u;
            p.drawLine(QPointF(x, 2 * u), QPointF(x, 14 * u));
            // The middle slider's knob sits low at 9 units; the outer two sit high at 4 units.
            p.drawRect(QRectF(x - 1.6 * u, (i == 1 ? 9 : 4) * u, 3.2 * u, 2.5 * u));
        }
    } else if (k == QLatin1String("Operate")) {
        // A throttle: a control stand with its lever forward.
        p.drawRoundedRect(QRectF(2 * u, 9 * u, 12 * u, 5.5 * u), 1 * u, 1 * u);
        p.setPen(QPen(QColor(0x20, 0x20, 0x20), 1.6 * u, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8 * u, 10 * u), QPointF(11.5 * u, 3 * u));
        p.setBrush(QColor(0xd0, 0x30, 0x30));
        // The pen goes back to the outline width before the lever's knob is drawn.
        p.setPen(QPen(QColor(0x20, 0x20, 0x20), qMax(1.0, size / 24.0)));
        p.drawEllipse(QPointF(11.5 * u, 3 * u), 1.9 * u, 1.9 * u);
    } else if (k == QLatin1String("RouteMacroTable")) {
        p.setBrush(Qt::white);
        // A table: a white body, a coloured header row 3 units tall, two row lines and one column
        // line.
        p.drawRect(QRectF(1.5 * u, 2 * u, 13 * u, 12 * u));
        p.setBrush(c);
        p.drawRect(QRectF(1.5 * u, 2 * u, 13 * u, 3 * u));
        for (int row = 1; row < 3; ++row)
            p.drawLine(QPointF(1.5 * u, (5 + row * 3) * u), QPointF(14.5 * u, (5 + row * 3) * u));
        p.drawLine(QPointF(6 * u, 2 * u), QPointF(6 * u, 14 * u));
    } else if (k == QLatin1String("AIUAlloc") || k == QLatin1String("NoAIUAlloc")) {
        // A module with its input pins.
        p.drawRect(QRectF(3.5 * u, 3.5 * u, 9 * u, 9 * u));
        for (int i = 0; i < 3; ++i) {
            // Three pins per side at 5.5, 8 and 10.5 units, repeated on all four sides of the
            // body.
            const qreal at = (5.5 + i * 2.5) * u;
            p.drawLine(QPointF(at, 1 * u), QPointF(at, 3.5 * u));
            p.drawLine(QPointF(at, 12.5 * u), QPointF(at, 15 * u));
            p.drawLine(QPointF(1 * u, at), QPointF(3.5 * u, at));
            p.drawLine(QPointF(12.5 * u, at), QPointF(15 * u, at));
        }
    } else if (k.startsWith(QLatin1String("MimicLoad"))) {
        p.setBrush(QColor(0xf4, 0xf4, 0xf4));
        // A pale panel behind the track sets the load switches apart from the other mimic
        // pictures.
        p.drawRect(QRectF(1 * u, 1.5 * u, 14 * u, 13 * u));
        drawTrack(p, u, c);
    } else if (k.startsWith(QLatin1String("FindRoute"))) {
        drawTrack(p, u, c);
        // The same track as the other mimic pictures, with a smaller magnifier over its upper
        // left.
        drawMagnifier(p, u, 6, 6, 3.5);
    } else if (k.startsWith(QLatin1String("EditMimic"))) {
        drawTrack(p, u, c);
        // A pencil across the diagram.
        p.setBrush(QColor(0xf0, 0xc0, 0x30));
        p.drawPolygon(QPolygonF(
            {QPointF(3 * u, 12 * u), QPointF(11 * u, 2 * u), QPointF(13 * u, 3.8 * u), QPointF(5 * u, 13.8 * u)}));
        p.setBrush(QColor(0x20, 0x20, 0x20));
        p.drawPolygon(QPolygonF({QPointF(3 * u, 12 * u), QPointF(5 * u, 13.8 * u), QPointF(2 * u, 15 * u)}));
    } else if (k.startsWith(QLatin1String("OneClick"))) {
        // A pointer on a turnout.
        drawTrack(p, u, c);
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(5 * u, 2 * u), QPointF(5 * u, 12 * u), QPointF(7.5 * u, 9.5 * u),
                                 QPointF(9.5 * u, 13.5 * u), QPointF(11 * u, 12.8 * u), QPointF(9 * u, 9 * u),
                                 QPointF(12 * u, 9 * u)}));
    } else if (k.endsWith(QLatin1String("Undo")) || k.endsWith(QLatin1String("Redo"))) {
        // A curved arrow turning back (undo) or on (redo).
        const bool undo = k.endsWith(QLatin1String("Undo"));
        p.save();
        // Redo mirrors the undo drawing so that x becomes size − x. The save/restore around it
        // keeps the flip from reaching later drawing.
        if (!undo) {
            p.translate(size, 0);
            p.scale(-1, 1);
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(c.darker(120), 2.2 * u, Qt::SolidLine, Qt::FlatCap));
        QPainterPath arc;
        arc.moveTo(4 * u, 6 * u);
        arc.cubicTo(QPointF(9 * u, 2.5 * u), QPointF(16 * u, 6 * u), QPointF(11 * u, 13 * u));
        p.drawPath(arc);
        p.setPen(Qt::NoPen);
        p.setBrush(c.darker(120));
        // The arrow head at the curve's start points left, back the way the curve sets out.
        p.drawPolygon(QPolygonF({QPointF(1 * u, 6.5 * u), QPointF(6 * u, 2.5 * u), QPointF(6 * u, 9.5 * u)}));
        p.restore();
    } else if (k == QLatin1String("Help")) {
        p.drawEllipse(QPointF(8 * u, 8 * u), 6.5 * u, 6.5 * u);
        QFont f = p.font();
        f.setBold(true);
        // The glyph is 10 units tall and at least 6 px: 10 px at size 16, 20 px at 32.
        f.setPixelSize(qMax(6, int(10 * u)));
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(1.5 * u, 1.5 * u, 13 * u, 13 * u), Qt::AlignCenter, QStringLiteral("?"));
    }
}

void drawArrow(QPainter &p, const QRectF &r, bool up)
{
    QPolygonF tri;
    // The tip is 25% in from the top (or bottom); the base corners are 20% in from the sides and
    // 30% in from the opposite edge.
    if (up)
        tri << QPointF(r.center().x(), r.top() + r.height() * 0.25)
            << QPointF(r.right() - r.width() * 0.2, r.bottom() - r.height() * 0.3)
            << QPointF(r.left() + r.width() * 0.2, r.bottom() - r.height() * 0.3);
    else
        tri << QPointF(r.center().x(), r.bottom() - r.height() * 0.25)
            << QPointF(r.right() - r.width() * 0.2, r.top() + r.height() * 0.3)
            << QPointF(r.left() + r.width() * 0.2, r.top() + r.height() * 0.3);
    p.drawPolygon(tri);
}

} // namespace

bool Pictures::has(const QString &key) { return looks().contains(key); }

// QHash gives its keys in no defined order, so a caller that wants a stable list has to sort it.
QStringList Pictures::keys() { return looks().keys(); }

QPixmap Pictures::pixmap(const QString &key, int size)
{
    // An unknown key still gets a pixmap of the asked size, fully transparent, rather than a null
    // one.
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    const auto it = looks().constFind(key);
    if (it == looks().constEnd())
        return pm;
    const Look &look = *it;
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by one pixel on each side so that half of each outline's width stays inside the
    // pixmap.
    const QRectF r(1, 1, size - 2, size - 2);
    switch (look.shape) {
    case Shape::Picto:
        drawPictogram(p, key, look.colour, size);
        break;
    case Shape::Lamp: {
        // The gradient's centre is moved up and left by 15% of the size: lightest there and darker
        // toward the rim, which gives a lit lamp face. The lamp is inset another 15% on each side.
        QRadialGradient g(r.center() - QPointF(size * 0.15, size * 0.15), size * 0.6);
        g.setColorAt(0, look.colour.lighter(170));
        g.setColorAt(1, look.colour.darker(120));
        p.setBrush(g);
        p.setPen(QPen(look.colour.darker(160), 1));
        p.drawEllipse(r.adjusted(size * 0.15, size * 0.15, -size * 0.15, -size * 0.15));
        break;
    }
    case Shape::ArrowUp:
    case Shape::ArrowDown:
        // Arrows are filled in the table's colour with no outline.
        p.setPen(Qt::NoPen);
        p.setBrush(look.colour);
        drawArrow(p, r, look.shape == Shape::ArrowUp);
        break;
    case Shape::Stop: {
        QPolygonF oct;
        for (int i = 0; i < 8; ++i) {
            // Corners at 22.5° + 45°·i put flat edges at the top, the bottom and both sides.
            const double a = (22.5 + 45.0 * i) * 3.14159265358979 / 180.0;
            oct << r.center() + QPointF(std::cos(a) * r.width() / 2, std::sin(a) * r.height() / 2);
        }
        p.setBrush(look.colour);
        p.setPen(QPen(Qt::white, qMax(1.0, size / 16.0)));
        p.drawPolygon(oct);
        break;
    }
    case Shape::PowerOff: {
        // The power symbol (a broken ring and its bar) struck through.
        const qreal w = qMax(1.5, size / 9.0);
        const QRectF ring = r.adjusted(size * 0.18, size * 0.2, -size * 0.18, -size * 0.16);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x40, 0x40, 0x40), w, Qt::SolidLine, Qt::RoundCap));
        // The arc runs from 120° through 300°, leaving a 60° gap at the top. The bar runs there,
        // from 10% below the top down to the centre.
        p.drawArc(ring, 120 * 16, 300 * 16);
        p.drawLine(QPointF(r.center().x(), r.top() + size * 0.1), QPointF(r.center().x(), r.center().y()));
        p.setPen(QPen(look.colour, w, Qt::SolidLine, Qt::RoundCap));
        // The strike line runs corner to corner, 10% in from each end, in the table's colour.
        p.drawLine(r.topLeft() + QPointF(size * 0.1, size * 0.1), r.bottomRight() - QPointF(size * 0.1, size * 0.1));
        break;
    }
    case Shape::Warn: {
        QPolygonF tri;
        tri << QPointF(r.center().x(), r.top()) << r.bottomRight() << r.bottomLeft();
        p.setBrush(look.colour);
        p.setPen(QPen(Qt::black, qMax(1.0, size / 16.0)));
        p.drawPolygon(tri);
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(qMax(6, size / 2));
        p.setFont(f);
        // The text box starts 20% lower, so the mark sits in the triangle's wider lower part.
        p.drawText(r.adjusted(0, size * 0.2, 0, 0), Qt::AlignCenter, QStringLiteral("!"));
        break;
    }
    case Shape::Undo:
    case Shape::Redo:
    case Shape::Label: {
        // A gradient from lighter at the top to darker at the bottom gives the badge its raised
        // look.
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, look.colour.lighter(130));
        g.setColorAt(1, look.colour.darker(115));
        p.setBrush(g);
        p.setPen(QPen(look.colour.darker(150), 1));
        p.drawRoundedRect(r, size * 0.18, size * 0.18);
        p.setPen(Qt::white);
        if (look.shape == Shape::Label) {
            QFont f = p.font();
            f.setBold(true);
            // Labels of more than two characters get 3/8 of the size instead of half. At 24 px
            // that is 9 px for three letters and 12 px for "PC", and never under 6 px.
            f.setPixelSize(qMax(6, look.label.size() > 2 ? size * 3 / 8 : size / 2));
            p.setFont(f);
            p.drawText(r, Qt::AlignCenter, look.label);
        } else {
            QPainterPath arc;
            const QRectF a = r.adjusted(size * 0.25, size * 0.3, -size * 0.25, -size * 0.2);
            const bool undo = look.shape == Shape::Undo;
            // The Undo and Redo shapes draw an open white arc on the same badge: from 150°
            // sweeping −150° for undo, and from 30° sweeping +150° for redo.
            arc.arcMoveTo(a, undo ? 150 : 30);
            arc.arcTo(a, undo ? 150 : 30, undo ? -150 : 150);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(Qt::white, qMax(1.5, size / 10.0)));
            p.drawPath(arc);
        }
        break;
    }
    }
    return pm;
}

QIcon Pictures::icon(const QString &key)
{
    QIcon icon;
    // Three rendered sizes let QIcon choose the closest one for each place it is shown, rather
    // than scaling one picture.
    for (int s : {16, 24, 32})
        icon.addPixmap(pixmap(key, s));
    return icon;
}

QPixmap Pictures::artwork(const QString &key, const QSize &size)
{
    // Unlike pixmap, the size may be any rectangle. Every measure is a fraction of the width or
    // height, except the corner radii and pen widths, which are fixed pixels.
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, size.width(), size.height());
    if (key == QLatin1String("imgMorvane")) {
        // A locomotive in profile on a rail.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1f, 0x4e, 0x79));
        p.drawRoundedRect(QRectF(r.width() * 0.1, r.height() * 0.3, r.width() * 0.6, r.height() * 0.35), 6, 6);
        // The cab is drawn over the body's right end, and its window is drawn on top of the cab.
        p.drawRect(QRectF(r.width() * 0.6, r.height() * 0.15, r.width() * 0.25, r.height() * 0.5));
        p.setBrush(QColor(0xe8, 0xc0, 0x10));
        p.drawRect(QRectF(r.width() * 0.65, r.height() * 0.2, r.width() * 0.15, r.height() * 0.15));
        p.setBrush(QColor(0x30, 0x30, 0x30));
        // Four wheels spaced along the body, each with a radius of 9% of the height.
        for (double x : {0.2, 0.38, 0.56, 0.74})
            p.drawEllipse(QPointF(r.width() * x, r.height() * 0.72), r.height() * 0.09, r.height() * 0.09);
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), 3));
        // The rail runs under the wheels at full width, 82% of the way down.
        p.drawLine(QPointF(0, r.height() * 0.82), QPointF(r.width(), r.height() * 0.82));
    } else {
        // Every key other than the locomotive one gets a badge. One named key gets the first
        // colour and text; every other key, known or not, gets the second pair.
        const bool nce = key == QLatin1String("imgNCELogo");
        p.setBrush(nce ? QColor(0xc0, 0x10, 0x10) : QColor(0x10, 0x40, 0x90));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 6, 6);
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setBold(true);
        // The text is half the height and at least 8 px.
        f.setPixelSize(qMax(8, size.height() / 2));
        p.setFont(f);
        p.drawText(r, Qt::AlignCenter, nce ? QStringLiteral("NCE") : QStringLiteral("DCC"));
    }
    return pm;
}
