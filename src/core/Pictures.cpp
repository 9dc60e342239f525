#include "core/Pictures.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

namespace {

enum class Shape { Label, Lamp, ArrowUp, ArrowDown, Undo, Redo, Stop, Warn };

struct Look
{
    Shape shape;
    QColor colour;
    QString label;
};

const QHash<QString, Look> &looks()
{
    static const QHash<QString, Look> table = [] {
        QHash<QString, Look> t;
        const QColor file(0x2e, 0x6d, 0xb4), edit(0x3a, 0x8f, 0x5c), list(0x7a, 0x5c, 0xa8), mimic(0xb8, 0x6b, 0x1f);
        const QColor off(0x90, 0x90, 0x90), on(0x2e, 0xa0, 0x44);
        t.insert(QStringLiteral("New"), {Shape::Label, file, QStringLiteral("N")});
        t.insert(QStringLiteral("Open"), {Shape::Label, file, QStringLiteral("O")});
        t.insert(QStringLiteral("OpenMerge"), {Shape::Label, file, QStringLiteral("O+")});
        t.insert(QStringLiteral("AutoLoadEnable"), {Shape::Label, on, QStringLiteral("AL")});
        t.insert(QStringLiteral("AutoLoadDisable"), {Shape::Label, off, QStringLiteral("AL")});
        t.insert(QStringLiteral("SaveAs"), {Shape::Label, file, QStringLiteral("S")});
        t.insert(QStringLiteral("SaveCheck"), {Shape::Label, file, QStringLiteral("S\u2713")});
        t.insert(QStringLiteral("Print"), {Shape::Label, file, QStringLiteral("P")});
        t.insert(QStringLiteral("Cut"), {Shape::Label, edit, QStringLiteral("X")});
        t.insert(QStringLiteral("CutAppend"), {Shape::Label, edit, QStringLiteral("X+")});
        t.insert(QStringLiteral("Copy"), {Shape::Label, edit, QStringLiteral("C")});
        t.insert(QStringLiteral("CopyAppend"), {Shape::Label, edit, QStringLiteral("C+")});
        t.insert(QStringLiteral("Paste"), {Shape::Label, edit, QStringLiteral("V")});
        t.insert(QStringLiteral("Empty"), {Shape::Label, edit, QStringLiteral("\u2205")});
        t.insert(QStringLiteral("Undo"), {Shape::Undo, edit, {}});
        t.insert(QStringLiteral("Redo"), {Shape::Redo, edit, {}});
        t.insert(QStringLiteral("InsertBlank"), {Shape::Label, edit, QStringLiteral("+")});
        t.insert(QStringLiteral("Delete"), {Shape::Label, QColor(0xc0, 0x39, 0x2b), QStringLiteral("\u2212")});
        t.insert(QStringLiteral("Find"), {Shape::Label, list, QStringLiteral("?")});
        t.insert(QStringLiteral("FileOrder"), {Shape::Label, list, QStringLiteral("1-9")});
        t.insert(QStringLiteral("Refresh"), {Shape::Label, list, QStringLiteral("\u21bb")});
        t.insert(QStringLiteral("EditCV"), {Shape::Label, list, QStringLiteral("CV")});
        t.insert(QStringLiteral("Operate"), {Shape::Label, list, QStringLiteral("\u25b6")});
        t.insert(QStringLiteral("RouteMacroTable"), {Shape::Label, list, QStringLiteral("R")});
        t.insert(QStringLiteral("AIUAlloc"), {Shape::Label, on, QStringLiteral("AIU")});
        t.insert(QStringLiteral("NoAIUAlloc"), {Shape::Label, off, QStringLiteral("AIU")});
        t.insert(QStringLiteral("MimicLoadEnable"), {Shape::Label, on, QStringLiteral("M")});
        t.insert(QStringLiteral("MimicLoadDisable"), {Shape::Label, off, QStringLiteral("M")});
        t.insert(QStringLiteral("MimicUndo"), {Shape::Undo, mimic, {}});
        t.insert(QStringLiteral("MimicRedo"), {Shape::Redo, mimic, {}});
        t.insert(QStringLiteral("FindRoute"), {Shape::Label, mimic, QStringLiteral("FR")});
        t.insert(QStringLiteral("FindRouteActive"), {Shape::Label, QColor(0xe0, 0x40, 0x20), QStringLiteral("FR")});
        t.insert(QStringLiteral("EditMimic"), {Shape::Label, mimic, QStringLiteral("EM")});
        t.insert(QStringLiteral("EditMimicActive"), {Shape::Label, QColor(0xe0, 0x40, 0x20), QStringLiteral("EM")});
        t.insert(QStringLiteral("OneClick"), {Shape::Label, mimic, QStringLiteral("1")});
        t.insert(QStringLiteral("OneClickActive"), {Shape::Label, QColor(0xe0, 0x40, 0x20), QStringLiteral("1")});
        t.insert(QStringLiteral("Help"), {Shape::Label, QColor(0x1f, 0x5f, 0x8f), QStringLiteral("?")});
        t.insert(QStringLiteral("ArrowUp"), {Shape::ArrowUp, QColor(0x40, 0x40, 0x40), {}});
        t.insert(QStringLiteral("ArrowDown"), {Shape::ArrowDown, QColor(0x40, 0x40, 0x40), {}});
        t.insert(QStringLiteral("imgUSBRed"), {Shape::Lamp, QColor(0xd0, 0x20, 0x20), {}});
        t.insert(QStringLiteral("imgUSBYel"), {Shape::Lamp, QColor(0xe8, 0xc0, 0x10), {}});
        t.insert(QStringLiteral("imgUSBGrn"), {Shape::Lamp, QColor(0x20, 0xb0, 0x30), {}});
        t.insert(QStringLiteral("imgUSBBlu"), {Shape::Lamp, QColor(0x20, 0x60, 0xd0), {}});
        t.insert(QStringLiteral("imgUSBPrev"), {Shape::Lamp, QColor(0x80, 0x80, 0x80), {}});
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
        t.insert(QStringLiteral("Morvane"), {Shape::Label, QColor(0x1f, 0x4e, 0x79), QStringLiteral("M")});
        return t;
    }();
    return table;
}

void drawArrow(QPainter &p, const QRectF &r, bool up)
{
    QPolygonF tri;
    if (up)
        tri << QPointF(r.center().x(), r.top() + r.height() * 0.25) << QPointF(r.right() - r.width() * 0.2, r.bottom() - r.height() * 0.3)
            << QPointF(r.left() + r.width() * 0.2, r.bottom() - r.height() * 0.3);
    else
        tri << QPointF(r.center().x(), r.bottom() - r.height() * 0.25) << QPointF(r.right() - r.width() * 0.2, r.top() + r.height() * 0.3)
            << QPointF(r.left() + r.width() * 0.2, r.top() + r.height() * 0.3);
    p.drawPolygon(tri);
}

} // namespace

bool Pictures::has(const QString &key)
{
    return looks().contains(key);
}

QStringList Pictures::keys()
{
    return looks().keys();
}

QPixmap Pictures::pixmap(const QString &key, int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    const auto it = looks().constFind(key);
    if (it == looks().constEnd())
        return pm;
    const Look &look = *it;
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(1, 1, size - 2, size - 2);
    switch (look.shape) {
    case Shape::Lamp: {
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
        p.setPen(Qt::NoPen);
        p.setBrush(look.colour);
        drawArrow(p, r, look.shape == Shape::ArrowUp);
        break;
    case Shape::Stop: {
        QPolygonF oct;
        for (int i = 0; i < 8; ++i) {
            const double a = (22.5 + 45.0 * i) * 3.14159265358979 / 180.0;
            oct << r.center() + QPointF(std::cos(a) * r.width() / 2, std::sin(a) * r.height() / 2);
        }
        p.setBrush(look.colour);
        p.setPen(QPen(Qt::white, qMax(1.0, size / 16.0)));
        p.drawPolygon(oct);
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
        p.drawText(r.adjusted(0, size * 0.2, 0, 0), Qt::AlignCenter, QStringLiteral("!"));
        break;
    }
    case Shape::Undo:
    case Shape::Redo:
    case Shape::Label: {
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
            f.setPixelSize(qMax(6, look.label.size() > 2 ? size * 3 / 8 : size / 2));
            p.setFont(f);
            p.drawText(r, Qt::AlignCenter, look.label);
        } else {
            QPainterPath arc;
            const QRectF a = r.adjusted(size * 0.25, size * 0.3, -size * 0.25, -size * 0.2);
            const bool undo = look.shape == Shape::Undo;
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
    for (int s : {16, 24, 32})
        icon.addPixmap(pixmap(key, s));
    return icon;
}

QPixmap Pictures::artwork(const QString &key, const QSize &size)
{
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
        p.drawRect(QRectF(r.width() * 0.6, r.height() * 0.15, r.width() * 0.25, r.height() * 0.5));
        p.setBrush(QColor(0xe8, 0xc0, 0x10));
        p.drawRect(QRectF(r.width() * 0.65, r.height() * 0.2, r.width() * 0.15, r.height() * 0.15));
        p.setBrush(QColor(0x30, 0x30, 0x30));
        for (double x : {0.2, 0.38, 0.56, 0.74})
            p.drawEllipse(QPointF(r.width() * x, r.height() * 0.72), r.height() * 0.09, r.height() * 0.09);
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), 3));
        p.drawLine(QPointF(0, r.height() * 0.82), QPointF(r.width(), r.height() * 0.82));
    } else {
        const bool nce = key == QLatin1String("imgNCELogo");
        p.setBrush(nce ? QColor(0xc0, 0x10, 0x10) : QColor(0x10, 0x40, 0x90));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 6, 6);
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(qMax(8, size.height() / 2));
        p.setFont(f);
        p.drawText(r, Qt::AlignCenter, nce ? QStringLiteral("NCE") : QStringLiteral("DCC"));
    }
    return pm;
}
