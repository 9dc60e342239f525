// Says a result to an assistive tool when the window shows it only by a label's text or a box's colour
// (programming done, a cab's changes taken, why a button did nothing). Qt on Linux passes no alert of its own to a
// screen reader, and a label that changes while the focus is elsewhere is not read; a notification that shows
// itself is read out at once, whatever has the focus. Each window has one such notification, a child of it, whose
// name is the last thing said.
#pragma once

#include <QObject>
#include <QString>

class QWidget;

class Announcer : public QObject
{
    Q_OBJECT
public:
    // Says `text` in the window of `where` (a label that shows it, or any control of the window).
    static void say(QWidget *where, const QString &text);

    QString text() const { return m_text; }

private:
    explicit Announcer(QWidget *window);

    QString m_text;
};
