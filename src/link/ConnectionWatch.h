// Whether the connection a user was asked about is still the one there is. A restore asks its question and opens
// its file dialog while the link goes on; a link lost and found again meanwhile may be another station, or the
// same one not yet identified, so the file must not be checked or written against it.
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

    // The connection now is the one the user is about to be asked about.
    void start();
    // Empty while it is still that connection; otherwise what happened, as the user is told it.
    QString changed() const;

    static const QString ConnectionLost;
    static const QString StationChanged;

private:
    const MorvaneState &m_ms;
    nce::SystemKind m_system = nce::SystemKind::None;
    bool m_memAccess = false;
    bool m_reset = false;
};
