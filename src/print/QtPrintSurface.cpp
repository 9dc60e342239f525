/*
 * Draws report lines on a paged paint device in a fixed-pitch Courier New font. The painter opens
 * on the first line or page break, not in begin, so a report with no lines opens nothing. After
 * one failed open, every later call does nothing and error() returns the message.
 */
#include "print/QtPrintSurface.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>

QtPrintSurface::QtPrintSurface(QPagedPaintDevice &device) : m_device(device)
{
    m_font = QFont(QStringLiteral("Courier New"), 10);
    m_font.setStyleHint(QFont::TypeWriter);
    m_font.setFixedPitch(true);
}

QtPrintSurface::~QtPrintSurface()
{
    if (m_painter.isActive())
        m_painter.end();
}

void QtPrintSurface::begin(bool landscape) { m_landscape = landscape; }

bool QtPrintSurface::open()
{
    // Returns at once once the device is open. A previous failure is sticky, so no further open is
    // attempted.
    if (m_painter.isActive())
        return true;
    if (m_failed)
        return false;
    m_device.setPageOrientation(m_landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (!m_painter.begin(&m_device)) {
        m_failed = true;
        m_error = QStringLiteral("No Default Printer or Device Driver");
        return false;
    }
    m_pages = 1;
    const qreal dpi = m_device.logicalDpiY();
    // The margins are 0.75 inch, converted with the device's logical DPI on each axis.
    m_x = 0.75 * m_device.logicalDpiX();
    m_top = 0.75 * dpi;
    m_y = m_top;
    return true;
}

void QtPrintSurface::printLine(const Spans &spans)
{
    if (!open())
        return;
    QFont font = m_font;
    // Metrics are taken from the regular font, so bold or italic spans change neither the spacing
    // nor the line height.
    const QFontMetricsF metrics(font, &m_device);
    qreal x = m_x;
    for (const Span &s : spans) {
        font.setBold(s.bold);
        font.setItalic(s.italic);
        m_painter.setFont(font);
        m_painter.drawText(QPointF(x, m_y + metrics.ascent()), s.text);
        // Fixed pitch: every character takes one column, whatever its weight.
        x += metrics.horizontalAdvance(QString(s.text.size(), u' '));
    }
    m_y += metrics.lineSpacing();
}

void QtPrintSurface::newPage()
{
    if (!open())
        return;
    // newPage also opens the device if needed, and m_pages counts the pages started.
    m_device.newPage();
    ++m_pages;
    m_y = m_top;
}

void QtPrintSurface::end()
{
    // The painter is ended only if a line opened it, so nothing is sent for a report with no
    // lines.
    if (m_painter.isActive())
        m_painter.end();
}
