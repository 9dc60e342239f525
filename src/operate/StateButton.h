// A picture button that stands for a state (a function on or off, an output set Normal or Reverse, a direction
// chosen, an emergency stop applied): checkable, so that a screen reader reads the state with the button, and
// shown only by the panel from its model (`showState`). A click never toggles it by itself; an assistive tool's
// toggle is taken as a click, and the button keeps showing what the model holds until the model changes.
#pragma once

#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

template <typename Button>
class StateButtonOf : public Button
{
public:
    explicit StateButtonOf(QWidget *parent) : Button(parent)
    {
        this->setCheckable(true);
        QObject::connect(this, &QAbstractButton::toggled, this, [this](bool on) {
            if (m_showing)
                return;
            {
                const QSignalBlocker quiet(this);
                this->setChecked(!on);
            }
            this->click();
        });
    }

    void showState(bool on)
    {
        m_showing = true;
        this->setChecked(on);
        m_showing = false;
    }

protected:
    void nextCheckState() override {}

private:
    bool m_showing = false;
};

using StateButton = StateButtonOf<QToolButton>;
using StatePushButton = StateButtonOf<QPushButton>;
