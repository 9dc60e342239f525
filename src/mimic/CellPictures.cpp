#include "mimic/CellPictures.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <vector>

namespace {

struct Picture {
    QString key;
    QString description;
};

const char *const kShapes[8] = {"", "CL-CR", "CL-TR", "TL-CR", "CL-BR", "BL-CR", "TL-BR", "BL-TR"};
const char *const kTurnouts[4] = {"CL-TR", "TL-CR", "CL-BR", "BL-CR"};
const int kTrackPath[8] = {0, 0x22, 0x23, 0x32, 0x21, 0x12, 0x31, 0x13};
const int kTurnoutPath[4][2] = {{0x23, 0x32}, {0x23, 0x32}, {0x21, 0x12}, {0x21, 0x12}};

QString hex2(int v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper(); }

std::array<Picture, CellPictures::Count + 1> build()
{
    std::array<Picture, CellPictures::Count + 1> p;
    p[1] = {QStringLiteral("K0000"), QStringLiteral("No Element")};
    for (int h = 1; h <= 7; ++h)
        p[size_t(h + 1)] = {QStringLiteral("K") + QString::number(h) + QStringLiteral("0") + hex2(kTrackPath[h]),
                            QStringLiteral("Track %1").arg(QLatin1String(kShapes[h]))};
    for (int t = 0; t < 4; ++t)
        p[size_t(9 + t)] = {QStringLiteral("T") + QChar(u'A' + t) + QStringLiteral("000"),
                            QStringLiteral("Turnout%1").arg(QLatin1String(kTurnouts[t]))};
    p[13] = {QStringLiteral("LE002"), QStringLiteral("Link CR")};
    p[14] = {QStringLiteral("LF020"), QStringLiteral("Link CL")};
    p[15] = {QStringLiteral("K8000"), QStringLiteral("Terminal")};
    for (int h = 1; h <= 7; ++h)
        for (int s = 1; s <= 2; ++s) {
            const int i = 16 + 2 * (h - 1) + (s - 1);
            const QString codes = QStringLiteral("%1%2%3").arg(h).arg(s).arg(hex2(kTrackPath[h]));
            const QString suffix = s == 1 ? QStringLiteral("O") : QStringLiteral("S");
            p[size_t(i)] = {QLatin1Char('K') + codes,
                            QStringLiteral("Track %1-%2").arg(QLatin1String(kShapes[h]), suffix)};
            p[size_t(i + 29)] = {QLatin1Char('J') + codes,
                                 QStringLiteral("Track_%1-%2D").arg(QLatin1String(kShapes[h]), suffix)};
        }
    for (int t = 0; t < 4; ++t)
        for (int d = 0; d < 2; ++d) {
            const int i = 30 + 2 * t + d;
            const QString codes =
                QStringLiteral("%1%2%3").arg(QChar(u'A' + t)).arg(d == 0 ? 4 : 8).arg(hex2(kTurnoutPath[t][d]));
            const QString suffix = d == 0 ? QStringLiteral("N") : QStringLiteral("R");
            p[size_t(i)] = {QLatin1Char('T') + codes,
                            QStringLiteral("Turnout %1-%2").arg(QLatin1String(kTurnouts[t]), suffix)};
            p[size_t(i + 29)] = {QLatin1Char('S') + codes,
                                 QStringLiteral("Turnout_%1-%2D").arg(QLatin1String(kTurnouts[t]), suffix)};
        }
    p[38] = {QStringLiteral("LE012"), QStringLiteral("Link CR-O")};
    p[39] = {QStringLiteral("LE202"), QStringLiteral("Link CR-S")};
    p[40] = {QStringLiteral("LF120"), QStringLiteral("Link CL-O")};
    p[41] = {QStringLiteral("LF220"), QStringLiteral("Link CL-S")};
    p[42] = {QStringLiteral("PasteCell"), QStringLiteral("PasteCell")};
    p[43] = {QStringLiteral("PasteBlock"), QStringLiteral("PasteBlock")};
    p[44] = {QStringLiteral("J8000"), QStringLiteral("Terminal-D")};
    const char *const arrows[4] = {"ArrowRGrn", "ArrowLGrn", "ArrowRRed", "ArrowLRed"};
    for (int a = 0; a < 4; ++a)
        p[size_t(67 + a)] = {QStringLiteral("A0") + QString::number(a + 1) + QStringLiteral("00"),
                             QLatin1String(arrows[a])};
    return p;
}

const std::array<Picture, CellPictures::Count + 1> &pictures()
{
    static const auto p = build();
    return p;
}

const QColor kPurple(128, 0, 128), kGreen(0, 255, 0), kRed(255, 0, 0), kBlue(0, 0, 255), kTeal(0, 128, 128),
    kYellow(255, 255, 0);

// Points of the design grid: the three exits of each side, and the cell's middle.
QPointF exitPoint(bool right, int exit)
{
    const qreal y = exit == 3 ? 0.0 : exit == 1 ? CellPictures::Height : CellPictures::Height / 2.0;
    return {right ? qreal(CellPictures::Width) : 0.0, y};
}
const QPointF kMiddle(CellPictures::Width / 2.0, CellPictures::Height / 2.0);

struct Stroke {
    std::vector<QPointF> points;
    QColor colour;
};

// A track from the left exit a to the right exit b: straight where both meet the sides at the same kind of
// point, else along the middle to the cell's centre and then to the corner.
Stroke track(int a, int b, const QColor &c)
{
    if ((a == 2) == (b == 2))
        return {{exitPoint(false, a), exitPoint(true, b)}, c};
    return {{exitPoint(false, a), kMiddle, exitPoint(true, b)}, c};
}

void strokes(int index, std::vector<Stroke> &out, bool &occupied)
{
    occupied = (index >= 44 && index <= 66);
    const int base = occupied ? index - 29 : index;
    if (base >= 2 && base <= 8) {
        const int p = kTrackPath[base - 1];
        out.push_back(track(p >> 4, p & 15, kPurple));
    } else if (base >= 16 && base <= 29) {
        const int h = (base - 16) / 2 + 1;
        const int p = kTrackPath[h];
        out.push_back(track(p >> 4, p & 15, (base - 16) % 2 == 0 ? kGreen : kRed));
    } else if ((base >= 9 && base <= 12) || (base >= 30 && base <= 37)) {
        const int t = base <= 12 ? base - 9 : (base - 30) / 2;
        const int state = base <= 12 ? 0 : (base - 30) % 2 + 1; // 1 normal, 2 reverse
        const bool branchRight = t == 0 || t == 2;              // A and C leave the straight to the right
        const QPointF corner = exitPoint(branchRight, (t == 0 || t == 1) ? 3 : 1);
        const QPointF left = exitPoint(false, 2), right = exitPoint(true, 2);
        const QColor straightCommon = state == 0 ? kPurple : kGreen;
        const QColor straightOther = state == 0 ? kPurple : state == 1 ? kGreen : kRed;
        const QColor branch = state == 0 ? kPurple : state == 1 ? kRed : kGreen;
        // The single end is on the side opposite the branch: its half of the straight is common to both routes.
        const QPointF single = branchRight ? left : right, other = branchRight ? right : left;
        out.push_back({{other, kMiddle}, straightOther});
        out.push_back({{kMiddle, corner}, branch});
        out.push_back({{single, kMiddle}, straightCommon});
    }
}

void drawBrace(QPainter &p, bool east, const QColor &c)
{
    const qreal x0 = east ? CellPictures::BraceEast : CellPictures::BraceWest, tip = east ? 37 : 8;
    const qreal end = east ? CellPictures::Width : 0;
    const qreal mid = CellPictures::Height / 2.0;
    QPainterPath path;
    path.moveTo(x0, 3);
    path.cubicTo((x0 + tip) / 2, 3, (x0 + tip) / 2, 6, (x0 + tip) / 2, 9);
    path.lineTo((x0 + tip) / 2, mid - 3);
    path.quadTo((x0 + tip) / 2, mid, tip, mid);
    path.quadTo((x0 + tip) / 2, mid, (x0 + tip) / 2, mid + 3);
    path.lineTo((x0 + tip) / 2, 20);
    path.cubicTo((x0 + tip) / 2, 23, (x0 + tip) / 2, 26, x0, 26);
    p.setPen(QPen(c, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(QPen(c, 3, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(tip, mid), QPointF(end, mid));
}

void drawArrow(QPainter &p, bool right, const QColor &c)
{
    const qreal mid = CellPictures::Height / 2.0;
    const qreal tail = right ? 6 : 39, headBase = right ? 28 : 17, tip = right ? 39 : 6;
    p.setPen(QPen(c, 3, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(tail, mid), QPointF(headBase, mid));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(QPolygonF({QPointF(headBase, mid - 7), QPointF(tip, mid), QPointF(headBase, mid + 7)}));
}

void drawPaste(QPainter &p, bool block)
{
    p.setPen(QPen(Qt::black, 1.5));
    p.setBrush(QColor(230, 200, 140));
    p.drawRect(QRectF(12, 3, 21, 24));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(17, 1, 11, 5));
    p.setPen(QPen(block ? kYellow.darker(150) : kPurple, 2.5));
    p.drawLine(QPointF(15, 16), QPointF(30, 16));
}

} // namespace

const QString &CellPictures::key(int index)
{
    static const QString none;
    return index >= 1 && index <= Count ? pictures()[size_t(index)].key : none;
}

const QString &CellPictures::description(int index)
{
    static const QString none;
    return index >= 1 && index <= Count ? pictures()[size_t(index)].description : none;
}

int CellPictures::find(const QString &k)
{
    static const QHash<QString, int> byKey = [] {
        QHash<QString, int> h;
        for (int i = 1; i <= Count; ++i)
            h.insert(pictures()[size_t(i)].key, i);
        return h;
    }();
    return byKey.value(k, 0);
}

int CellPictures::findByCode(const QString &codeText)
{
    static const QHash<QString, int> byCode = [] {
        QHash<QString, int> h;
        for (int i = Count; i >= 1; --i)
            h.insert(pictures()[size_t(i)].key.mid(1, 4), i);
        return h;
    }();
    return byCode.value(codeText, 0);
}

void CellPictures::draw(QPainter &p, const QRectF &cell, int index)
{
    if (index < 1 || index > Count)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(cell.topLeft());
    p.scale(cell.width() / Width, cell.height() / Height);
    p.setClipRect(QRectF(0, 0, Width, Height));

    std::vector<Stroke> lines;
    bool occupied = false;
    strokes(index, lines, occupied);
    if (occupied)
        for (const Stroke &s : lines) {
            p.setPen(QPen(kYellow, 11, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
            p.drawPolyline(s.points.data(), int(s.points.size()));
        }
    for (const Stroke &s : lines) {
        p.setPen(QPen(s.colour, 3, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        p.drawPolyline(s.points.data(), int(s.points.size()));
    }

    switch (index) {
    case 13:
        drawBrace(p, true, kBlue);
        break;
    case 14:
        drawBrace(p, false, kBlue);
        break;
    case 38:
        drawBrace(p, true, kGreen);
        break;
    case 39:
        drawBrace(p, true, kRed);
        break;
    case 40:
        drawBrace(p, false, kGreen);
        break;
    case 41:
        drawBrace(p, false, kRed);
        break;
    case 15:
    case 44:
        if (index == 44) {
            p.setPen(QPen(kYellow, 4));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(4, 4, Width - 8, Height - 8), 4, 4);
        }
        p.setPen(QPen(kTeal, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(1, 1, Width - 2, Height - 2), 6, 6);
        break;
    case 67:
        drawArrow(p, true, kGreen);
        break;
    case 68:
        drawArrow(p, false, kGreen);
        break;
    case 69:
        drawArrow(p, true, kRed);
        break;
    case 70:
        drawArrow(p, false, kRed);
        break;
    case PasteCell:
        drawPaste(p, false);
        break;
    case PasteBlock:
        drawPaste(p, true);
        break;
    default:
        break;
    }
    p.restore();
}
