// Whether the connection a user was asked about, or a window read its values on, is still the one there is. A
// restore asks its question and opens its file dialog while the link goes on, and a window that shows values read
// from the station stays open while it does; a link lost and found again meanwhile may be another station, or the
// same one not yet identified, so nothing meant for the first may be checked against or written to it.
#pragma once

#include "nce/MemoryMap.h"

#include <QObject>
#include <QString>

class LinkController;
class MorvaneState;

class ConnectionWatch : public QObject
{
    Q_OBJECT
public:
    ConnectionWatch(LinkController &link, const MorvaneState &state, QObject *parent = nullptr);

    // The connection now is the one the user is about to be asked about, or the values about to be read come from.
    void start();

    enum class Change { None, Lost, OtherStation };
    Change change() const;
    // Empty while it is still that connection; otherwise what happened, as a restore tells it.
    QString changed() const;
    // Empty while it is still that connection; otherwise what happened, as a window that would write the values
    // it read tells it.
    QString notWritten() const;

    static const QString ConnectionLost;
    static const QString StationChanged;
    static const QString ConnectionLostNotWritten;
    static const QString StationChangedNotWritten;

private:
    const MorvaneState &m_ms;
    nce::SystemKind m_system = nce::SystemKind::None;
    bool m_memAccess = false;
    bool m_reset = false;
};
