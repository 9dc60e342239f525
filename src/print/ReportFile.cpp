/*
 * Encodes each line as Windows-1252 with CR LF. A short write stops all later writes.
 */
#include "print/ReportFile.h"

#include "items/Windows1252.h"

#include <QIODevice>

void ReportFile::line(const QString &text)
{
    if (m_failed)
        return;
    const QByteArray bytes = Windows1252::encode(text) + QByteArrayLiteral("\r\n");
    if (m_device.write(bytes) != bytes.size())
        m_failed = true;
}
