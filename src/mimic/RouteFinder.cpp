#include "mimic/RouteFinder.h"

#include "core/MorvaneState.h"
#include "mimic/MimicPainter.h"
#include "mimic/MimicPanel.h"
#include "mimic/RoutePanel.h"
#include "mimic/RouteSearch.h"
#include "mimic/RouteToMacros.h"
#include "mimic/frmMimic.h"
#include "ncedata/MacroEntry.h"
#include "ncedata/MacroState.h"
#include "ncedata/frmNCEMacroSetup.h"
#include "platform/EntryGuard.h"
#include "platform/MessageService.h"
#include "platform/Announcer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <chrono>

namespace {

const QString kUndefined = QStringLiteral("Undefined");
// Why a location button took nothing: the cell offered has no name a route can be found by.
const QString kNoRouteCell = QStringLiteral("The Selected Cell is not a Named Track, Terminal or Link Cell");
const QString kFindRoute = QStringLiteral("Find Route"), kRunRoute = QStringLiteral("Run Route");

// The panel's buttons read out what their tip says they do now.
void tipAndName(QWidget *w, const QString &tip)
{
    w->setToolTip(tip);
    w->setAccessibleName(tip);
}

// A route found: the cells stay as chosen, Find becomes Run and the route may be saved.
void showFound(RoutePanel &p)
{
    p.showResult(RoutePanel::Result::Found);
    p.cmdRouteStart->setEnabled(false);
    p.cmdRouteVia->setEnabled(false);
    p.cmdRouteEnd->setEnabled(false);
    p.cmdFindRoute->setText(kRunRoute);
    tipAndName(p.cmdFindRoute, QStringLiteral("Switch Selected Turnouts on Found Route"));
    p.cmdSaveRoute->setEnabled(true);
    p.lblSaveRoute->setEnabled(true);
    p.txtRouteNum->setEnabled(true);
    p.cmdCloseRoute->setText(QStringLiteral("Close"));
    tipAndName(p.cmdCloseRoute, QStringLiteral("Clear any Unsaved Route Data and Exit"));
    p.txtSelected->setText(QStringLiteral("Route Found"));
}
const QString kValueError = QStringLiteral("Entry Value Error");
constexpr int kColumnLimit = 11, kRowLimit = 8;
constexpr quint16 kInvertedLink = 0x4000;
constexpr std::chrono::milliseconds kMacroWindowSettle{200};

} // namespace

RouteFinder::RouteFinder(MimicPanel &panel, MorvaneState &shared, QObject *parent)
    : QObject(parent), m_panel(panel), m_ms(shared), m_throws(shared.queue)
{
    connect(&m_throws, &PendingWrites::allSettled, this, [this] {
        const QStringList lines = PendingWrites::lostLines(m_throws.takeLost());
        if (lines.isEmpty())
            return;
        message(QStringLiteral("Not confirmed by the NCE Command Station:   \r\n\r\n   ") +
                    lines.join(QStringLiteral("\r\n   ")) +
                    QStringLiteral("\r\n\r\nThe diagrams show what the station was last sent   "),
                Msg::Exclamation, QStringLiteral("Run Route"));
    });
}

RouteFinder::~RouteFinder() = default;

Msg::Answer RouteFinder::message(const QString &text, Msg::Style style, const QString &title)
{
    return m_services.message ? m_services.message(text, style, title) : Msg::OK;
}

bool RouteFinder::usbStation() const { return m_ms.link().bNCEUSB; }

QString RouteFinder::rangeText() const
{
    const routemacros::Limits l = routemacros::limits(usbStation());
    return macro::threeDigits(l.first) + QLatin1Char('-') + macro::threeDigits(l.last + (usbStation() ? 0 : 1));
}

frmMimic *RouteFinder::windowOf(int diagram) const
{
    if (!m_services.windows)
        return nullptr;
    for (frmMimic *w : m_services.windows())
        if (w->iMimicNo() == diagram)
            return w;
    return nullptr;
}

RoutePanel *RouteFinder::panel(const frmMimic &w) const
{
    const auto it = m_panels.find(&w);
    return it == m_panels.end() ? nullptr : it->second.data();
}

RoutePanel &RouteFinder::panelFor(frmMimic &w)
{
    if (RoutePanel *p = panel(w))
        return *p;
    auto *p = new RoutePanel(&w);
    m_panels[&w] = p;
    connect(p, &RoutePanel::startClicked, this, &RouteFinder::cmdRouteStart_Click);
    connect(p, &RoutePanel::viaClicked, this, &RouteFinder::cmdRouteVia_Click);
    connect(p, &RoutePanel::endClicked, this, &RouteFinder::cmdRouteEnd_Click);
    connect(p, &RoutePanel::directionClicked, this, &RouteFinder::cmdRteDirn_Click);
    connect(p, &RoutePanel::findClicked, this, &RouteFinder::cmdFindRoute_Click);
    connect(p, &RoutePanel::closeClicked, this, &RouteFinder::cmdCloseRoute_Click);
    connect(p, &RoutePanel::saveClicked, this, &RouteFinder::cmdSaveRoute_Click);
    // The route number is checked only as typed; a refusal's message shows once the key handler has returned.
    new EntryGuard(p->txtRouteNum, [self = QPointer<RouteFinder>(this)](const QString &text, const QString &title) {
        if (self)
            self->message(text, Msg::Exclamation, title);
    });
    connect(p, &RoutePanel::routeNumberKeyUp, this, &RouteFinder::routeNumberKeyUp);
    connect(p, &RoutePanel::routeNumberDone, this, &RouteFinder::routeNumberDone);
    connect(p, &RoutePanel::arrangeKey, this, [this](QChar k) {
        if (m_services.arrange)
            m_services.arrange(k);
    });
    resetRouteNumber(*p);
    return *p;
}

void RouteFinder::hidePanels()
{
    for (auto &[w, p] : m_panels)
        if (p)
            p->hide();
}

void RouteFinder::place(RoutePanel &p, frmMimic &w, int col, int row)
{
    const QRect cell = w.cellRect(col, row);
    int corner = 0;
    int x = cell.right() + 1, y = cell.bottom() + 1;
    if (col >= kColumnLimit) {
        x = cell.left() - p.width() + 1;
        corner |= 1;
    }
    if (row >= kRowLimit) {
        y = cell.top() - p.height() + 1;
        corner |= 2;
    }
    // A window made smaller than the panel keeps the panel inside it.
    x = qBound(0, x, qMax(0, w.width() - p.width()));
    y = qBound(0, y, qMax(0, w.height() - p.height()));
    p.move(x, y);
    p.showCorner(corner);
}

void RouteFinder::showState(RoutePanel &p)
{
    p.showDirection(m_route.bRouteEast);
    const bool found = m_route.bRouteFound, failed = !found && m_route.bRouteFailed;
    if (found) {
        showFound(p);
    } else if (failed) {
        p.showResult(RoutePanel::Result::Failed);
        for (QPushButton *b : {p.cmdRouteStart, p.cmdRouteVia, p.cmdRouteEnd, p.cmdRteDirn[0], p.cmdRteDirn[1]})
            b->setEnabled(false);
        p.cmdCloseRoute->setText(QStringLiteral("Close"));
        p.txtSelected->setText(QStringLiteral("No Route Found"));
    } else {
        p.showResult(RoutePanel::Result::None);
        for (QPushButton *b : {p.cmdRouteVia, p.cmdRouteEnd, p.cmdRteDirn[0], p.cmdRteDirn[1]})
            b->setEnabled(m_route.bRouteStartSet);
        p.cmdFindRoute->setText(kFindRoute);
        tipAndName(p.cmdFindRoute, QStringLiteral("Search for Route through Selected Cells"));
        p.cmdSaveRoute->setEnabled(false);
        p.lblSaveRoute->setEnabled(false);
        resetRouteNumber(p);
        p.txtRouteNum->setEnabled(false);
        p.cmdCloseRoute->setText(QStringLiteral("Cancel"));
        tipAndName(p.cmdCloseRoute, QStringLiteral("Abandon any data entered"));
        p.txtSelected->setText(kUndefined);
        if (!m_route.bRouteStartSet)
            m_route.sRouteStart = m_route.sRouteVia = m_route.sRouteEnd = kUndefined;
    }
    p.txtRouteStart->setText(m_route.sRouteStart);
    p.txtRouteVia->setText(m_route.sRouteVia);
    p.txtRouteEnd->setText(m_route.sRouteEnd);
    p.cmdFindRoute->setEnabled(m_route.bRouteEndSet && !m_route.bRouteFailed);
}

void RouteFinder::openPanel(frmMimic &w, int col, int row)
{
    const clsMimic *m = m_panel.state().diagram(w.iMimicNo());
    openPanel(w, col, row,
              m ? MimicPress::routeOffer(m->CellElement(col, row), m->CellText(col, row)) : MimicPress::RouteOffer{});
}

void RouteFinder::openPanel(frmMimic &w, int col, int row, const MimicPress::RouteOffer &offer)
{
    hidePanels();
    RoutePanel &p = panelFor(w);
    m_window = &w;
    w.LastCol = col;
    w.LastRow = row;
    showState(p);
    place(p, w, col, row);
    // A found or failed route keeps what the panel shows; the cell is not offered.
    if (!m_route.bRouteFound && !m_route.bRouteFailed) {
        m_route.sSelCellText = offer.sSelCellText;
        if (!offer.keepShown)
            p.txtSelected->setText(offer.shown);
        if (offer.enableStart)
            p.cmdRouteStart->setEnabled(true);
        m_offeredCell = route::cellCode(w.iMimicNo(), col, row);
    }
    p.show();
    p.raise();
    p.setFocus();
}

void RouteFinder::movePanel(frmMimic &w, int col, int row)
{
    RoutePanel &p = panelFor(w);
    place(p, w, col, row);
    p.show();
    p.raise();
}

void RouteFinder::hidePanel(const frmMimic &w)
{
    if (RoutePanel *p = panel(w))
        p->hide();
}

void RouteFinder::cmdRouteStart_Click()
{
    RoutePanel *p = m_window ? panel(*m_window) : nullptr;
    if (!p)
        return;
    if (m_route.sSelCellText != kUndefined) {
        p->txtRouteStart->setText(m_route.sSelCellText);
        m_route.sRouteStart = m_route.sSelCellText;
        m_route.bRouteStartSet = true;
        for (QPushButton *b : {p->cmdRouteVia, p->cmdRouteEnd, p->cmdRteDirn[0], p->cmdRteDirn[1]})
            b->setEnabled(true);
        m_route.sRouteStartCell = m_offeredCell;
        if (p->isVisible())
            p->setFocus();
        return;
    }
    const bool anySet = m_route.bRouteStartSet || m_route.bRouteEndSet || m_route.sRouteVia != kUndefined;
    Announcer::say(p, (anySet ? QStringLiteral("Route Start, Via and End Cleared - ")
                              : QStringLiteral("Route Start Not Set - ")) + kNoRouteCell);
    for (QLineEdit *box : {p->txtRouteStart, p->txtRouteVia, p->txtRouteEnd})
        box->setText(kUndefined);
    for (QPushButton *b : {p->cmdRouteVia, p->cmdRouteEnd, p->cmdRteDirn[0], p->cmdRteDirn[1]})
        b->setEnabled(false);
    m_route.sRouteStart = m_route.sRouteVia = m_route.sRouteEnd = kUndefined;
    m_route.bRouteStartSet = false;
    m_route.sRouteStartCell.clear();
    m_route.sRouteViaCell.clear();
    m_route.sRouteEndCell.clear();
}

RoutePanel *RouteFinder::takeOffered(QLineEdit *RoutePanel::*box, const QString &what)
{
    RoutePanel *p = m_window ? panel(*m_window) : nullptr;
    if (!p)
        return nullptr;
    // With no cell offered the box shows it, and a point taken before stays in force.
    (p->*box)->setText(m_route.sSelCellText);
    if (m_route.sSelCellText != kUndefined)
        return p;
    Announcer::say(p, what + QStringLiteral(" Not Set - ") + kNoRouteCell);
    return nullptr;
}

void RouteFinder::cmdRouteVia_Click()
{
    RoutePanel *p = takeOffered(&RoutePanel::txtRouteVia, QStringLiteral("Route Via"));
    if (!p)
        return;
    m_route.sRouteVia = m_route.sSelCellText;
    m_route.sRouteViaCell = m_offeredCell;
    if (p->isVisible())
        p->setFocus();
}

void RouteFinder::cmdRouteEnd_Click()
{
    RoutePanel *p = takeOffered(&RoutePanel::txtRouteEnd, QStringLiteral("Route End"));
    if (!p)
        return;
    m_route.sRouteEnd = m_route.sSelCellText;
    m_route.bRouteEndSet = true;
    p->cmdFindRoute->setEnabled(true);
    m_route.sRouteEndCell = m_offeredCell;
    if (p->isVisible())
        p->setFocus();
}

void RouteFinder::cmdRteDirn_Click(int index)
{
    m_route.bRouteEast = index != 0;
    if (RoutePanel *p = m_window ? panel(*m_window) : nullptr) {
        p->showDirection(m_route.bRouteEast);
        if (p->isVisible())
            p->setFocus();
    }
}

void RouteFinder::cmdFindRoute_Click()
{
    RoutePanel *p = m_window ? panel(*m_window) : nullptr;
    if (!p || !p->cmdFindRoute->isEnabled())
        return;
    if (p->cmdFindRoute->text() == kRunRoute)
        runRoute();
    else
        findRoute(*p);
    if (p->isVisible())
        p->setFocus();
}

void RouteFinder::findRoute(RoutePanel &p)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RouteSearch search(m_panel.state(), m_route);
    search.blockOccupied = [this](int block) { return MimicPainter::blockOccupied(m_panel.shared(), block); };
    QElapsedTimer shown;
    shown.start();
    search.progress = [&p, &shown, last = -1](int k) mutable {
        // The box is repainted at most every 50 ms: a long search is not slowed by its own progress.
        if (k == last || shown.elapsed() < 50)
            return;
        last = k;
        shown.restart();
        p.txtSelected->setText(QStringLiteral("Searching .. %1").arg(k));
        p.txtSelected->repaint();
    };
    RouteSearch::Warning warning = RouteSearch::Warning::None;
    int repeated = 0;
    if (m_route.sRouteVia == kUndefined || m_route.sRouteViaCell.isEmpty()) {
        m_route.bViaFirstLeg = m_route.bViaSecondLeg = false;
        search.search(m_route.sRouteStartCell, m_route.sRouteEndCell);
        warning = search.warning();
        repeated = search.repeatedAddress();
    } else {
        m_route.bViaFirstLeg = true;
        m_route.bViaSecondLeg = false;
        search.search(m_route.sRouteStartCell, m_route.sRouteViaCell);
        warning = search.warning();
        repeated = search.repeatedAddress();
        if (m_route.usable()) {
            search.search(m_route.sRouteViaCell, m_route.sRouteEndCell);
            warning = search.warning();
            repeated = search.repeatedAddress();
        }
    }
    QApplication::restoreOverrideCursor();

    if (m_route.usable()) {
        showFound(p);
    } else {
        p.showResult(RoutePanel::Result::Failed);
        for (QPushButton *b :
             {p.cmdRouteStart, p.cmdRouteVia, p.cmdRouteEnd, p.cmdRteDirn[0], p.cmdRteDirn[1], p.cmdFindRoute})
            b->setEnabled(false);
        p.cmdCloseRoute->setText(QStringLiteral("Close"));
        p.txtSelected->setText(QStringLiteral("No Route Found"));
    }
    p.txtSelected->repaint();
    Announcer::say(&p, p.txtSelected->text());
    if (m_route.usable()) {
        ShowRouteHighlights();
        routemacros::build(m_route, m_ms.link().bUSBMemAccess, [this](int a) {
            return a >= 0 && a < int(m_ms.turnouts().TurnoutTable.size()) &&
                   (quint16(m_ms.turnouts().TurnoutTable[size_t(a)][0]) & kInvertedLink);
        });
    }
    if (warning != RouteSearch::Warning::None) {
        const QString text = RouteSearch::warningText(warning, repeated), title = RouteSearch::warningTitle(warning);
        auto show = [this, text, title] { message(text, Msg::Exclamation, title); };
        if (m_services.withPollsPaused)
            m_services.withPollsPaused(show);
        else
            show();
    }
}

void RouteFinder::runRoute()
{
    if (!m_ms.link().bConnected) {
        // A command queued now would be sent whenever a station connects later.
        message(QStringLiteral("NCE Command Station Not Connected   \r\n\r\nThe route has not been switched   "),
                Msg::Exclamation, QStringLiteral("Run Route"));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_panel.rebuildTurnoutLocations();
    for (const RouteEntry &e : route::entries(m_route.sRouteText)) {
        int t = e.address;
        const QChar set = m_panel.UpdateTurnoutState(t, e.normal ? QChar(u'N') : QChar(u'R'), 0, 0);
        m_throws.follow(m_panel.lastCommandSerial(), t,
                        QStringLiteral("Turnout %1 %2")
                            .arg(t, 4, 10, QLatin1Char('0'))
                            .arg(set == u'N' ? QStringLiteral("Normal") : QStringLiteral("Reverse")));
    }
    QApplication::restoreOverrideCursor();
}

void RouteFinder::ShowRouteHighlights()
{
    for (const RouteEntry &e : route::entries(m_route.sRouteText)) {
        frmMimic *w = windowOf(e.diagram);
        if (!w)
            continue;
        auto [normal, reverse] = m_panel.routeFrameCounts(e.diagram);
        (e.normal ? normal : reverse) += 1;
        m_panel.setRouteFrameCounts(e.diagram, normal, reverse);
        w->HighlightTurnout(e.col, e.row, e.normal);
    }
}

void RouteFinder::ClearAllRouteHighlights()
{
    for (const RouteEntry &e : route::entries(m_route.sRouteText)) {
        if (RoutePanel *p = windowOf(e.diagram) ? panel(*windowOf(e.diagram)) : nullptr) {
            p->txtSelected->setText(QStringLiteral("Cell Description"));
            p->showResult(RoutePanel::Result::None);
        }
        if (frmMimic *w = windowOf(e.diagram))
            w->ClearRouteHighlights();
        m_panel.setRouteFrameCounts(e.diagram, 0, 0);
    }
}

void RouteFinder::cmdCloseRoute_Click()
{
    ClearAllRouteHighlights();
    hidePanels();
    m_route.bRouteFound = m_route.bRouteFailed = false;
    m_route.bRouteEast = true;
    m_route.bRouteStartSet = m_route.bRouteEndSet = false;
    m_route.sRouteStart = m_route.sRouteVia = m_route.sRouteEnd = kUndefined;
    m_route.sRouteStartCell.clear();
    m_route.sRouteViaCell.clear();
    m_route.sRouteEndCell.clear();
    for (auto &[w, p] : m_panels) {
        if (!p)
            continue;
        p->cmdRouteStart->setEnabled(true);
        p->txtSelected->setText(kUndefined);
        showState(*p);
        for (QPushButton *b : {p->cmdRouteVia, p->cmdRouteEnd, p->cmdRteDirn[0], p->cmdRteDirn[1], p->cmdFindRoute})
            b->setEnabled(false);
    }
}

void RouteFinder::resetRouteNumber(RoutePanel &p) { p.txtRouteNum->setText(rangeText()); }

void RouteFinder::routeNumberKeyUp()
{
    RoutePanel *p = m_window ? panel(*m_window) : nullptr;
    if (!p)
        return;
    EntryGuard *guard = EntryGuard::of(p->txtRouteNum);
    if (!guard->typed())
        return;
    const QString t = p->txtRouteNum->text();
    const routemacros::Limits l = routemacros::limits(usbStation());
    bool ok = true;
    const int v = t.isEmpty() ? 0 : t.toInt(&ok);
    const int top = usbStation() ? l.last : 256;
    if (!ok || v == 0 || v > top)
        guard->refuse(QStringLiteral("Route Number must be in range 001 to %1").arg(macro::threeDigits(top)),
                      QStringLiteral("000"), kValueError, EntryGuard::Reset::Shown);
}

void RouteFinder::routeNumberDone()
{
    RoutePanel *p = m_window ? panel(*m_window) : nullptr;
    if (!p || !p->txtRouteNum->isEnabled())
        return;
    EntryGuard *guard = EntryGuard::of(p->txtRouteNum);
    if (!guard->typed())
        return;
    bool ok = false;
    const QString t = p->txtRouteNum->text().right(3);
    const int v = t.toInt(&ok);
    if (!ok) {
        const int top = usbStation() ? routemacros::limits(true).last : 256;
        guard->refuse(QStringLiteral("Route Number must be in range 001 to %1").arg(macro::threeDigits(top)),
                      QStringLiteral("000"), kValueError, EntryGuard::Reset::Shown);
        return;
    }
    p->txtRouteNum->setText(macro::threeDigits(v));
}

void RouteFinder::cmdSaveRoute_Click()
{
    RoutePanel *p = m_window ? panel(*m_window) : nullptr;
    MacroState *macros = m_services.macros ? m_services.macros() : nullptr;
    if (!p || !macros || !m_route.usable())
        return;
    const QString text = p->txtRouteNum->text();
    bool ok = false;
    const int r = text.toInt(&ok);
    auto refuse = [p](void) {
        p->txtRouteNum->setText(QStringLiteral("000"));
        p->txtRouteNum->selectAll();
    };
    const routemacros::SaveCheck check =
        ok ? routemacros::check(m_route, *macros, r, usbStation()) : routemacros::SaveCheck::BadNumber;
    const routemacros::Limits l = routemacros::limits(usbStation());
    switch (check) {
    case routemacros::SaveCheck::BadNumber:
        message(QStringLiteral("Enter Route Macro Number in the range %1 to %2")
                    .arg(macro::threeDigits(l.first), macro::threeDigits(usbStation() ? l.last : 256)),
                Msg::Exclamation, kValueError);
        refuse();
        return;
    case routemacros::SaveCheck::TooLong:
        message(QStringLiteral("The Found Route passes more Turnouts than   \r\n64 Route Macros can hold   \r\n\r\n"
                               "Please split the Route into shorter parts   "),
                Msg::Exclamation, QStringLiteral("Insufficient Space"));
        return;
    case routemacros::SaveCheck::NoSpace:
        message(QStringLiteral("Selected Route Macro Number does not allow sufficient   \r\nspace in Route List to "
                               "hold complete Found Route   "
                               "\r\n\r\nPlease select lower Route Macro Number   "),
                Msg::Exclamation, QStringLiteral("Insufficient Space"));
        refuse();
        return;
    case routemacros::SaveCheck::Occupied:
        if (message(
                QStringLiteral("Selected group of Route Macro Numbers    \r\nin Route List contains Route Macro data   "
                               "\r\n\r\nOverwrite existing Route(s) ?   "),
                Msg::YesNo | Msg::Exclamation, QStringLiteral("Route List Not Empty")) != Msg::Yes)
            return;
        break;
    case routemacros::SaveCheck::Ok:
        break;
    }
    routemacros::save(m_route, *macros, r);
    if (!m_services.showMacroWindow)
        return;
    QPointer<frmNCEMacroSetup> shown = m_services.showMacroWindow();
    if (!shown)
        return;
    // The window is given a moment to draw itself before it is filled and the saved route selected.
    const int count = m_route.routeMacroCount;
    QTimer::singleShot(kMacroWindowSettle, shown, [shown, r, count] {
        if (shown)
            shown->showSavedRoute(r, count);
    });
}
