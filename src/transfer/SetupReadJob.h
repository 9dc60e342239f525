// The setup read: after the block read of the setup area, the version and, on the serial PowerPro, the
// software date, then the setup window.
#pragma once

#include <QByteArray>
#include <QString>

#include "transfer/EngineSupport.h"
#include "transfer/MemoryJob.h"

class EngineFrame;

class SetupReadJob : public MemoryJob, private JobContext
{
public:
    SetupReadJob(EngineFrame &frame, const JobServices &services);

    // The setup area is read (`area`, from its first byte): ask for the version.
    void versionHandover(const QByteArray &area);
    bool running() const override;
    void step() override;

private:
    void setupFail();

    bool m_running = false;
    QByteArray m_area;    // the setup area as read
    QByteArray m_version; // the version's three bytes
    QByteArray m_date;    // the PowerPro's software date, 24 characters
    int m_dateStep = 0;   // the blocks of the date asked for so far
    QString m_linkRate;   // the rate the link runs at, as the server stored it
};
