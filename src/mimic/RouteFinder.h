// The route finder of the diagram windows: opens the route panel beside a pressed cell, takes the start, via
// and end locations and the direction, runs the search, frames the route's turnouts on every diagram it
// crosses, switches them all (Run Route) and saves the route as route macros. One for all windows; the route
// and its locations live in RouteState.
#pragma once

#include "core/PendingWrites.h"
#include "mimic/MimicPress.h"
#include "mimic/RouteState.h"
#include "platform/MessageService.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <vector>

class MimicPanel;
class MorvaneState;
class MacroState;
class QLineEdit;
class RoutePanel;
class frmMimic;
class frmNCEMacroSetup;

class RouteFinder : public QObject
{
    Q_OBJECT
public:
    struct Services {
        std::function<Msg::Answer(const QString &, Msg::Style, const QString &)> message; // text, style, title: button
        std::function<std::vector<frmMimic *>()> windows;
        std::function<void(QChar)> arrange;
        // Runs the step while the command station's polls are paused (at once when none is connected).
        std::function<void(std::function<void()>)> withPollsPaused;
        std::function<MacroState *()> macros;
        std::function<frmNCEMacroSetup *()> showMacroWindow;
    };

    RouteFinder(MimicPanel &panel, MorvaneState &shared, QObject *parent = nullptr);
    ~RouteFinder() override;

    void setServices(Services s) { m_services = std::move(s); }
    RouteState &state() { return m_route; }

    // The press dispatcher's route branch: the panel opens beside cell (col, row) of the window, set to the
    // finder's state, and the cell is offered as a location.
    void openPanel(frmMimic &w, int col, int row, const MimicPress::RouteOffer &offer);
    void openPanel(frmMimic &w, int col, int row);
    // Every press first closes the panels of every window.
    void hidePanel(const frmMimic &w);
    void hidePanels();
    // The open panel moved beside cell (col, row) of its window, nothing else changed (the tutorial).
    void movePanel(frmMimic &w, int col, int row);
    RoutePanel *panel(const frmMimic &w) const;
    frmMimic *panelWindow() const { return m_window; }

    void cmdRouteStart_Click();
    void cmdRouteVia_Click();
    void cmdRouteEnd_Click();
    void cmdRteDirn_Click(int index);
    void cmdFindRoute_Click();
    void cmdSaveRoute_Click();
    void cmdCloseRoute_Click();

    void ShowRouteHighlights();
    void ClearAllRouteHighlights();

private:
    RoutePanel &panelFor(frmMimic &w);
    void place(RoutePanel &p, frmMimic &w, int col, int row);
    void showState(RoutePanel &p);
    void findRoute(RoutePanel &p);
    void runRoute();
    void routeNumberKeyUp();
    void routeNumberDone();
    void resetRouteNumber(RoutePanel &p);
    // The via or end box of the open panel takes the offered cell; null when there is no panel or no cell offered.
    RoutePanel *takeOffered(QLineEdit *RoutePanel::*box, const QString &what);
    bool usbStation() const;
    QString rangeText() const;
    Msg::Answer message(const QString &text, Msg::Style style, const QString &title);
    frmMimic *windowOf(int diagram) const;

    MimicPanel &m_panel;
    MorvaneState &m_ms;
    RouteState m_route;
    Services m_services;
    std::map<const frmMimic *, QPointer<RoutePanel>> m_panels;
    QPointer<frmMimic> m_window;
    QString m_offeredCell;
    // The throws of the last routes run, until the station has taken or lost each.
    PendingWrites m_throws;
};
