// A picture button that stands for a state (a function on or off, an output set Normal or Reverse, a direction
// chosen, an emergency stop applied): checkable, so that a screen reader reads the state with the button, and set
// only by the panel from its model. A click never toggles it by itself: what it shows is what the model holds.
#pragma once

#include <QPushButton>
#include <QToolButton>

template <typename Button>
class StateButtonOf : public Button
{
public:
    explicit StateButtonOf(QWidget *parent) : Button(parent) { this->setCheckable(true); }

protected:
    void nextCheckState() override {}
};

using StateButton = StateButtonOf<QToolButton>;
using StatePushButton = StateButtonOf<QPushButton>;
