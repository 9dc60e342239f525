// The printer surface on a paged paint device: a QPrinter for the chosen printer, or a PDF writer. Lines are
// Courier New 10 point from 0.75 inch (1080 twips) left and top; the device is opened with the first line, so a
// report without lines sends nothing.
#pragma once

#include "print/PrintSurface.h"

#include <QFont>
#include <QPainter>

class QPagedPaintDevice;

class QtPrintSurface : public PrintSurface
{
public:
    explicit QtPrintSurface(QPagedPaintDevice &device);
    ~QtPrintSurface() override;

    void begin(bool landscape) override;
    using PrintSurface::printLine;
    void printLine(const Spans &spans) override;
    void newPage() override;
    void end() override;
    QString error() const override { return m_error; }
    int pages() const { return m_pages; }

private:
    bool open();

    QPagedPaintDevice &m_device;
    QPainter m_painter;
    QFont m_font;
    bool m_landscape = false;
    bool m_failed = false;
    int m_pages = 0;
    qreal m_x = 0, m_y = 0, m_top = 0;
    QString m_error;
};
