// A group of exclusive choices is one stop for Tab, as a keyboard user expects: Tab and Shift+Tab enter it at its
// chosen button and leave it as a whole, and the arrows choose the next or the previous button, as a click does.
// An application-wide filter, so that every group of the program behaves alike without code of its own.
#pragma once

#include <QObject>

class RadioGroupKeys : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
