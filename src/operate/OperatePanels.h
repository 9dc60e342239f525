#pragma once

#include "core/clsItem.h"

#include <QObject>
#include <QPointer>
#include <QString>

class MessageService;
class MorvaneState;
class OperateHost;
class QWidget;
class TurnoutControl;

// Opens, finds and closes the operate panels for the main window: the throttle ("OperateLoco"), accessory
// ("OperateAcsy") and Light-It ("OperateLite") panels and the loco-tracking window. Every panel carries its
// Tag as the "tag" property of its window.
class OperatePanels : public QObject
{
    Q_OBJECT
public:
    OperatePanels(MorvaneState &state, OperateHost &host, TurnoutControl &turnouts, MessageService &messages,
                  QWidget *mainWindow, QObject *parent = nullptr);

    // Opens the panel the item list asked for; false when no slot was free (nothing is shown then).
    bool open(const clsItem::WindowRequest &request);
    // The open panel with this Tag, or null.
    QWidget *find(const QString &tag) const;
    // The Item menu's Deallocate of a panel-run loco: Stop, then the window closes a second later.
    bool stopPanel(const QString &tag);
    // The exit path: every panel closes without asking.
    void closeAll();
    // The alert's Resume: the throttles' emergency-stop marks go.
    void clearThrottleEmStops();
    // The throttles, for the emergency stop.
    QList<QWidget *> throttles() const;
    // The link's AIU report for a watched turnout, and a turnout update for its owner's panel.
    void updateSensedTurnout(const QString &tag, const QString &dirn);
    // An AIU report's sensed position of a turnout ("N" or "R"), for every accessory panel that watches it.
    void showSensedTurnout(int turnout, QChar dirn);
    void updateLinkedTurnout(int ownerItemNumber, int buttonIndex);
    void showLocoTracking();

private:
    QList<QWidget *> panels(const QString &prefix) const;

    MorvaneState &m_state;
    OperateHost &m_host;
    TurnoutControl &m_turnouts;
    MessageService &m_messages;
    QPointer<QWidget> m_main;
    QList<QPointer<QWidget>> m_open;
};
