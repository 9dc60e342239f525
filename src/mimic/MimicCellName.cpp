#include "mimic/MimicCellName.h"

#include "core/TextFormat.h"
#include "mimic/MimicPainter.h"

#include <QStringList>

namespace MimicCellName {

QString routeMarkText(RouteMark mark)
{
    switch (mark) {
    case RouteMark::Start:
        return QStringLiteral("Route start");
    case RouteMark::Via:
        return QStringLiteral("Route via");
    case RouteMark::End:
        return QStringLiteral("Route end");
    case RouteMark::OnRouteNormal:
        return QStringLiteral("on the route, set Normal");
    case RouteMark::OnRouteReverse:
        return QStringLiteral("on the route, set Reverse");
    case RouteMark::None:
        break;
    }
    return {};
}

QString describe(const clsMimic &m, int c, int r, const MorvaneState &tables, RouteMark mark)
{
    const std::uint8_t e = m.CellElement(c, r);
    const CellLook look = MimicPainter::look(m, c, r, tables);
    QStringList parts;
    QString shownText = look.text;
    if (e == clsMimic::Empty) {
        parts << (shownText.isEmpty() ? QStringLiteral("Empty") : shownText);
        shownText.clear();
    } else if (e <= 0x0F) {
        static const char *const arrows[4] = {"Arrow right, green", "Arrow left, green", "Arrow right, red",
                                              "Arrow left, red"};
        parts << (e <= 4 ? QLatin1String(arrows[e - 1]) : QStringLiteral("Arrow"));
    } else if (clsMimic::isTrack(e)) {
        const int state = e & 15;
        parts << (state == 1 ? QStringLiteral("Track, open path")
                  : state == 2 ? QStringLiteral("Track, path set")
                               : QStringLiteral("Track"));
        // A track cell that shows its block number says it with the block; one that shows the tracked loco
        // names it as such.
        const std::uint16_t attr = m.CellAttrib(c, r);
        if (attr & clsMimic::AttrShowBlock)
            shownText = (attr & clsMimic::AttrShowLoco) ? QStringLiteral("Loco ") + shownText : QString();
    } else if (e == clsMimic::Terminal) {
        parts << QStringLiteral("Terminal");
    } else if (clsMimic::isTurnout(e)) {
        const int position = e & 15;
        QString turnout = QStringLiteral("Turnout ") + TextFormat::Zeros(m.CellTurnout(c, r), 4);
        if (position == 4)
            turnout += QStringLiteral(" Normal");
        else if (position == 8)
            turnout += QStringLiteral(" Reverse");
        else
            turnout += QStringLiteral(", no position");
        parts << turnout;
        // The number drawn red: the position sensed differs from the one commanded.
        if (look.colour == QColor(255, 0, 0))
            parts << QStringLiteral("not where it was last set");
        // Drawn in italics: its item is operated by hand, a press does not throw it.
        if (look.italic)
            parts << QStringLiteral("manual");
        shownText.clear();
    } else if (clsMimic::isLink(e)) {
        const int target = m.CellLinkMimic(c, r);
        parts << (target ? QStringLiteral("Link to Mimic %1").arg(target, 2, 10, QLatin1Char('0'))
                         : QStringLiteral("Link to Mimic Undefined"));
    } else {
        parts << QStringLiteral("Element %1").arg(MimicPainter::codeText(e, m.CellPath(c, r)));
    }
    const int block = m.blockOf(c, r);
    if (block != 0 && e != clsMimic::Empty && !clsMimic::isLink(e) && e > 0x0F) {
        QString b = QStringLiteral("Block ") + TextFormat::Zeros(block, 4);
        if (clsMimic::showsOccupancy(e))
            b += MimicPainter::blockOccupied(tables, block) ? QStringLiteral(" occupied") : QStringLiteral(" free");
        parts << b;
    }
    if (!shownText.isEmpty())
        parts << shownText;
    if (mark != RouteMark::None)
        parts << routeMarkText(mark);
    return parts.join(QStringLiteral(", "));
}

} // namespace MimicCellName
