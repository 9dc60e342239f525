// The throttle's function buttons, direction and speed dial: what a press, a click, a key or the wheel does.
#include "operate/ThrottleModel.h"

#include "core/clsItem.h"

#include <Qt>

#include <optional>

// Latching buttons toggle, and momentary buttons go on until released. For index 0 the headlight
// flips whatever the tag gives, because markFunction covers only F1-F8.
void ThrottleModel::pressFunction(int i)
{
    if (i < 0 || i > 8 || !inputAllowed())
        return;
    const FnTag before = m_tags[std::size_t(i)];
    std::optional<bool> on;
    switch (before) {
    case FnTag::LatchDn:
        m_tags[std::size_t(i)] = FnTag::LatchUp;
        on = true;
        break;
    case FnTag::LatchUp:
        m_tags[std::size_t(i)] = FnTag::LatchDn;
        on = false;
        break;
    case FnTag::PressOf:
    case FnTag::PressOn:
        m_tags[std::size_t(i)] = FnTag::PressOn;
        on = true;
        break;
    // Any other tag changes nothing here, yet its group is still sent below.
    default:
        break;
    }
    if (on) {
        if (i == 0)
            m_headlightOn = !m_headlightOn;
        else
            markFunction(i, *on);
        m_functionsActive = true;
        m_commandsActive = true;
        endEmStopMarks();
    }
    sendFunctionsAfterPress(i);
    emit changed();
}

void ThrottleModel::releaseFunction(int i)
{
    if (i < 0 || i > 8 || !inputAllowed())
        return;
    const FnTag t = m_tags[std::size_t(i)];
    // Only momentary buttons act on release. F1-F8 go off; the headlight is left as it is.
    if (t == FnTag::PressOn || t == FnTag::PressOf) {
        m_tags[std::size_t(i)] = FnTag::PressOf;
        if (i >= 1)
            markFunction(i, false);
        m_functionsActive = true;
        m_commandsActive = true;
        endEmStopMarks();
    }
    sendFunctionsAfterPress(i);
    emit changed();
}

// F1-F8 are held twice: the on-mark in the function's code (the buttons) and its bit in the state byte (the item).
void ThrottleModel::markFunction(int i, bool on)
{
    // i must be 1-8, since function i is bit i-1. For example, F3 is 0x04 in m_states and index 2
    // in m_codes.
    const auto bit = std::uint8_t(1u << (i - 1));
    if (on) {
        m_codes[std::size_t(i - 1)] |= kOnMark;
        m_states |= bit;
    } else {
        m_codes[std::size_t(i - 1)] &= std::uint8_t(~kOnMark);
        m_states &= std::uint8_t(~bit);
    }
}

void ThrottleModel::setDirection(bool fwd)
{
    clsItem *it = item();
    if (!it || !inputAllowed())
        return;
    // A command is sent only when the direction really changes.
    if (fwd != it->Forward()) {
        it->setForward(fwd);
        // The new direction must follow a speed command not yet taken, not replace it.
        sendSpeed(true);
    }
    emit changed();
}

// ---- Speed -------------------------------------------------------------------------------------------------

void ThrottleModel::restDial()
{
    // Only the dial is reset; the item's speed and the list are left to the caller.
    m_angle = SpeedDial::restAngle(m_kind);
    m_pointerLit = false;
    m_speedText = QStringLiteral("00%");
    m_stepText = QStringLiteral("00");
}

void ThrottleModel::dialMoved()
{
    clsItem *it = item();
    if (!it || !m_session)
        return;
    const int m = maxStep();
    // The angle gives a speed fraction and step for the current top step.
    const auto sp = SpeedDial::speedFor(m_angle, m_kind, m);
    m_speedText = SpeedDial::percentText(sp.f, m);
    m_stepText = SpeedDial::stepText(sp.f);
    // Off zero, the speed becomes active and ends the Stop and emergency-stop marks. At zero the
    // item is set to 0, but m_speedActive and the marks stay as they were.
    if (sp.offZero) {
        m_speedActive = true;
        m_commandsActive = true;
        m_itemStopped = false;
        endEmStopMarks();
        it->setSpeed(qint16(sp.step()));
    } else {
        it->setSpeed(0);
    }
    sendSpeed(false);
    emit changed();
}

void ThrottleModel::clickDisc(double x, double y)
{
    if (m_optionsMode || !inputAllowed())
        return;
    const auto g = SpeedDial::clickAngle(x, y);
    // A click that gives no angle changes nothing.
    if (!g)
        return;
    m_pointerLit = true;
    m_angle = SpeedDial::towardsClick(m_angle, *g, stepDegrees(2));
    dialMoved();
}

void ThrottleModel::stepButton(int index)
{
    if (m_optionsMode || !inputAllowed())
        return;
    // Buttons 0 and 3 move up and down by stepDegrees(0), buttons 1 and 2 by stepDegrees(1); any
    // other index does nothing.
    switch (index) {
    case 0:
        m_angle += stepDegrees(0);
        break;
    case 1:
        m_angle += stepDegrees(1);
        break;
    case 2:
        m_angle -= stepDegrees(1);
        break;
    case 3:
        m_angle -= stepDegrees(0);
        break;
    default:
        return;
    }
    m_angle = SpeedDial::clamp(m_angle);
    m_pointerLit = true;
    dialMoved();
}

void ThrottleModel::pointerKey(int key)
{
    if (m_optionsMode || !inputAllowed())
        return;
    // Home returns to the rest angle. Unlike the step buttons, keys leave m_pointerLit as it is.
    switch (key) {
    case Qt::Key_Up:
        m_angle += stepDegrees(0);
        break;
    case Qt::Key_Down:
        m_angle -= stepDegrees(0);
        break;
    case Qt::Key_PageUp:
        m_angle += stepDegrees(1);
        break;
    case Qt::Key_PageDown:
        m_angle -= stepDegrees(1);
        break;
    case Qt::Key_Home:
        m_angle = SpeedDial::restAngle(m_kind);
        break;
    default:
        return;
    }
    m_angle = SpeedDial::clamp(m_angle);
    dialMoved();
}

void ThrottleModel::wheel(int delta, bool shiftOnly)
{
    if (m_optionsMode)
        return;
    // With Shift the wheel uses the stepDegrees(1) buttons, otherwise the stepDegrees(0) ones.
    // stepButton applies the input checks.
    if (shiftOnly)
        stepButton(delta > 0 ? 1 : 2);
    else
        stepButton(delta > 0 ? 0 : 3);
}

void ThrottleModel::setPointerLit(bool lit)
{
    m_pointerLit = lit;
    emit changed();
}
