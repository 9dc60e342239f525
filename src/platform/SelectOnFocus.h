// A box whose whole text is selected whenever it gets the focus, by a key, a click or the program, so that what
// the user types replaces the value shown instead of joining it.
#pragma once

#include <QObject>
#include <QPointer>

class QLineEdit;

// One filter serves every such box of the program: the focus is in one box at a time, so a box costs an entry in
// its own filter list, not an object of its own (an editor window has close to a hundred of them).
class SelectOnFocus : public QObject
{
    Q_OBJECT
public:
    // Installing it again on a box changes nothing: the filter only watches, it never takes an event.
    static void install(QLineEdit *box);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SelectOnFocus(QObject *parent) : QObject(parent) {}
    // The box a click gave the focus to: the press puts the caret where it landed, so the text is selected at its
    // release.
    QPointer<QLineEdit> m_clicked;
};
