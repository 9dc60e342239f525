// A group of exclusive choices is one stop for Tab, as a keyboard user expects: Tab and Shift+Tab enter it at its
// chosen button and leave it as a whole, and the arrows choose the next or the previous button, as a click does.
// An application-wide filter, so that every group of the program behaves alike without code of its own.
// While Tab moves the focus, the buttons of a group that are not chosen are passed over, so that the focus lands on
// the chosen one at once and a screen reader hears that one only.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

class RadioGroupKeys : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Takes Tab away from the buttons of the window's groups that are not chosen, until the key has been handled.
    void passOverUnchosen(QWidget *window);
    void restorePolicies();

    struct Lowered {
        QPointer<QWidget> button;
        int policy;
    };
    QList<Lowered> m_lowered;
};
