// An export file as the report writers see it: lines of Windows-1252 text, each ended by CR LF. The print window
// gathers the lines and writes the file whole; a write that fails ends the writing.
#pragma once

#include <QString>

class QIODevice;

class ReportFile
{
public:
    explicit ReportFile(QIODevice &device) : m_device(device) {}
    // Writes one line and its CR LF; after a failure nothing more is written.
    void line(const QString &text);
    bool failed() const { return m_failed; }

private:
    QIODevice &m_device;
    bool m_failed = false;
};
