// A box whose whole text is selected whenever it gets the focus, by a key, a click or the program, so that what
// the user types replaces the value shown instead of joining it.
#pragma once

#include <QObject>

class QLineEdit;

class SelectOnFocus : public QObject
{
    Q_OBJECT
public:
    // Made as a child of `box`; one per box (a second call keeps the first).
    static void install(QLineEdit *box);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit SelectOnFocus(QLineEdit *box);
    QLineEdit *m_box;
    // A click gave the focus: the press puts the caret where it landed, so the text is selected at its release.
    bool m_clickGaveFocus = false;
};
