// The throttle's commands to the station and what became of them: each speed and function-group command sent,
// with what the panel showed when it went; what the station took, refused or never got; the link lost.
#include "operate/ThrottleModel.h"

#include "core/PendingWrites.h"
#include "core/clsItem.h"
#include "operate/OperateHost.h"
#include "operate/SpeedScale.h"
#include "operate/ThrottleCommands.h"

#include <algorithm>
#include <utility>

// The address is read again from the item's CVs on every send, so a change to them reaches the
// next command. The command is built from the item's direction and speed before an emergency-stop
// value is cleared, so the station still gets the emergency stop.
void ThrottleModel::sendSpeed(bool ordered)
{
    clsItem *it = item();
    if (!it || !m_outbox)
        return;
    m_addr = LocoAddress::fromCVs(it->MainCV(0), it->MainCV(16), it->MainCV(17), it->MainCV(18), it->MainCV(28));
    const auto scale = SpeedScale::forSpeedSteps(it->SpeedSteps());
    const QByteArray cmd = ThrottleCommands::speed(m_addr, scale, it->Forward(), it->Speed(), it->MainCV(18));
    // With `ordered`, the command waits behind those still pending instead of standing in for one.
    // The dial's own moves use the plain send.
    if (ordered)
        m_outbox->sendAfterPending(cmd);
    else
        m_outbox->send(cmd);
    // A locomotive's emergency stop leaves it at rest.
    if (it->Speed() == ThrottleCommands::kEmergencyStop)
        it->setSpeed(0);
    // The map is keyed by the command bytes, so commandSettled and commandName can find what the
    // panel showed when this command went. A byte-identical later command overwrites the entry.
    // speedShown runs after an emergency stop is cleared, so it records speed 0.
    m_speedSent.insert(cmd, speedShown());
    showSpeedCell();
}

// The list shows the item's record, as the panel does: one source for both.
void ThrottleModel::showSpeedCell()
{
    clsItem *it = item();
    if (!it)
        return;
    // The Speed column uses the per-cent option and the scale's top step; SpSts shows the step
    // mode.
    const auto scale = SpeedScale::forSpeedSteps(it->SpeedSteps());
    m_host.setListCell(m_rowKey, QStringLiteral("Speed"),
                       ThrottleCommands::speedColumn(it->Forward(), it->Speed(), m_boxes.percent, scale.maxStep()));
    m_host.setListCell(m_rowKey, QStringLiteral("SpSts"), ThrottleCommands::speedStepsColumn(it->SpeedSteps()));
}

void ThrottleModel::showFunctionCells()
{
    m_host.setListCell(m_rowKey, QStringLiteral("FL"), ThrottleCommands::headlightColumn(m_headlightOn));
    m_host.setListCell(m_rowKey, QStringLiteral("Funct 1-8"), ThrottleCommands::functionsColumn(m_states));
}

ThrottleModel::SpeedShown ThrottleModel::speedShown() const
{
    const clsItem *it = item();
    // With no item, the record still holds a speed of 0 and forward, next to the dial's own angle,
    // texts and active flag.
    return {it ? it->Speed() : qint16(0), it ? it->Forward() : true, m_angle, m_speedText, m_stepText, m_speedActive};
}

ThrottleModel::FunctionsOn ThrottleModel::functionsOn() const
{
    // Index 0 is the headlight; indices 1-8 come from bits 0-7 of m_states. For example, m_states
    // 0x05 gives F1 and F3 on.
    FunctionsOn on{};
    on[0] = m_headlightOn;
    for (int i = 1; i <= 8; ++i)
        on[std::size_t(i)] = m_states & (1u << (i - 1));
    return on;
}

// The buttons, the state byte and the item's function bytes as `on` has them.
void ThrottleModel::showFunctions(const FunctionsOn &on)
{
    m_headlightOn = on[0];
    // Only latch and press tags follow the new state; any other tag is left as it is.
    if (m_tags[0] == FnTag::LatchDn || m_tags[0] == FnTag::LatchUp)
        m_tags[0] = on[0] ? FnTag::LatchUp : FnTag::LatchDn;
    for (int i = 1; i <= 8; ++i) {
        const bool isOn = on[std::size_t(i)];
        markFunction(i, isOn);
        FnTag &t = m_tags[std::size_t(i)];
        if (t == FnTag::LatchDn || t == FnTag::LatchUp)
            t = isOn ? FnTag::LatchUp : FnTag::LatchDn;
        else if (t == FnTag::PressOf || t == FnTag::PressOn)
            t = isOn ? FnTag::PressOn : FnTag::PressOf;
    }
    if (clsItem *it = item()) {
        it->setHeadlight(m_headlightOn);
        // The low byte packs F1-F4 in bits 0-3 and the headlight in bit 4; the high byte takes
        // F5-F8 from bits 4-7. For example, F2, F6 and the headlight on give m_states 0x22, a low
        // byte of 0x12 and a high byte of 0x02.
        it->setFunctionsLow(std::uint8_t((m_states & 0x0F) | (m_headlightOn ? 0x10 : 0)));
        it->setFunctionsHigh(std::uint8_t(m_states >> 4));
    }
    // Active while any of the nine functions is on.
    m_functionsActive = std::find(on.begin(), on.end(), true) != on.end();
}

void ThrottleModel::commandSettled(const QByteArray &command, WriteOutcome outcome)
{
    const auto s = m_speedSent.constFind(command);
    const auto g = m_groupSent.constFind(command);
    // kind is 0 for speed, 1 or 2 for a function group, and -1 for a command this throttle did not
    // record. If the same bytes are in both maps, the speed entry wins.
    const int kind = s != m_speedSent.constEnd() ? 0 : g != m_groupSent.constEnd() ? g->first : -1;
    // A refused or unsent command leaves the track record untouched. Only a recorded one may put
    // the panel back.
    if (outcome == WriteOutcome::Refused || outcome == WriteOutcome::NotSent) {
        if (kind >= 0)
            commandNotTaken(command, kind, outcome);
        return;
    }
    if (kind >= 0) {
        // Each kind keeps at most one unconfirmed entry. Any earlier one is dropped, and an entry
        // is added back only when the station gave no reply, so linkLost can name it.
        std::erase_if(m_unconfirmed, [kind](const auto &u) { return u.first == kind; });
        if (outcome == WriteOutcome::NoReply)
            m_unconfirmed.emplace_back(kind, commandName(command));
    }
    // A command that was acknowledged or went unanswered becomes the record of what is on the
    // track.
    if (s != m_speedSent.constEnd()) {
        m_speedOnTrack = *s;
        return;
    }
    if (g != m_groupSent.constEnd()) {
        // Group one carries F0-F4, group two F5-F8.
        const auto [group, on] = *g;
        // Group 1 copies indices 0-4 and group 2 indices 5-8, taken from the functions as they
        // stood when the group was sent.
        const int first = group == 1 ? 0 : 5, last = group == 1 ? 4 : 8;
        for (int i = first; i <= last; ++i)
            m_functionsOnTrack[std::size_t(i)] = on[std::size_t(i)];
    }
}

// A command the server or the station refused never reached the track: unless a later one of its kind is still
// on its way, the panel and the list go back to what the station last took of that kind, and the command is named.
void ThrottleModel::commandNotTaken(const QByteArray &command, int kind, WriteOutcome outcome)
{
    const QString line = commandName(command) + QStringLiteral("  -  ") + PendingWrites::outcomeText(outcome);
    const QList<QByteArray> unsent = m_outbox ? m_outbox->unsent() : QList<QByteArray>{};
    // A later unsent command of the same kind (any speed command, or a group command of the same
    // group) will settle later and decide the panel, so it is not put back now.
    const bool later = std::any_of(unsent.begin(), unsent.end(), [&](const QByteArray &c) {
        return kind == 0 ? m_speedSent.contains(c) : m_groupSent.contains(c) && m_groupSent.value(c).first == kind;
    });
    if (!later) {
        if (kind == 0) {
            showSpeedOnTrack();
        } else {
            // Starts from what is shown now and replaces only this group's functions with the
            // track record, so the other group's changes stay.
            FunctionsOn on = functionsOn();
            const int first = kind == 1 ? 0 : 5, last = kind == 1 ? 4 : 8;
            for (int i = first; i <= last; ++i)
                on[std::size_t(i)] = m_functionsOnTrack[std::size_t(i)];
            showFunctions(on);
            // showFunctions has just recomputed m_functionsActive; the overall flag follows it.
            m_commandsActive = m_speedActive || m_functionsActive;
            showFunctionCells();
        }
        emit changed();
    }
    // The command is named whether or not the panel was put back.
    emit commandsNotSent({line});
}

void ThrottleModel::showSpeedOnTrack()
{
    // Item, dial angle, texts and active flag all return to the last speed record the station
    // took.
    if (clsItem *it = item()) {
        it->setSpeed(m_speedOnTrack.speed);
        it->setForward(m_speedOnTrack.forward);
    }
    m_angle = m_speedOnTrack.angle;
    m_speedText = m_speedOnTrack.speedText;
    m_stepText = m_speedOnTrack.stepText;
    m_speedActive = m_speedOnTrack.active;
    m_commandsActive = m_speedActive || m_functionsActive;
    showSpeedCell();
}

QString ThrottleModel::commandName(const QByteArray &command) const
{
    if (const auto s = m_speedSent.constFind(command); s != m_speedSent.constEnd())
        return QStringLiteral("Speed %1 (Step %2) %3")
            .arg(s->speedText, s->stepText, s->forward ? QStringLiteral("Forward") : QStringLiteral("Reverse"));
    if (const auto g = m_groupSent.constFind(command); g != m_groupSent.constEnd())
        return g->first == 1 ? QStringLiteral("Functions FL - F4") : QStringLiteral("Functions F5 - F8");
    // An unrecorded command is shown as upper-case hex from its third byte on. For example, bytes
    // 01 02 A2 0C show as "A2 0C".
    return QString::fromLatin1(command.mid(2).toHex(' ').toUpper());
}

void ThrottleModel::linkLost()
{
    if (!m_session)
        return;
    QStringList notSent;
    // std::exchange empties m_unconfirmed as it is read, so each unanswered command is reported
    // once.
    for (const auto &u : std::exchange(m_unconfirmed, {}))
        notSent << u.second + QStringLiteral("  -  ") + PendingWrites::outcomeText(WriteOutcome::NoReply);
    if (m_outbox) {
        // Commands still waiting in the outbox are named as not sent and then dropped.
        for (const QByteArray &c : m_outbox->unsent())
            notSent << commandName(c) + QStringLiteral("  -  ") + PendingWrites::outcomeText(WriteOutcome::NotSent);
        m_outbox->dropAll();
    }
    m_stopBusy = false;
    // Functions are put back before speed: showSpeedOnTrack sets m_commandsActive from the
    // m_functionsActive that showFunctions has just recomputed.
    showFunctions(m_functionsOnTrack);
    showSpeedOnTrack();
    showFunctionCells();
    emit changed();
    if (!notSent.isEmpty())
        emit commandsNotSent(notSent);
}

void ThrottleModel::sendGroup(int group, bool ordered)
{
    clsItem *it = item();
    if (!it || !m_outbox)
        return;
    m_addr = LocoAddress::fromCVs(it->MainCV(0), it->MainCV(16), it->MainCV(17), it->MainCV(18), it->MainCV(28));
    // The byte is read from the item, so callers set the item's function bytes before calling.
    const std::uint8_t bits = group == 1 ? it->FunctionsLow() : it->FunctionsHigh();
    const QByteArray cmd = ThrottleCommands::functionGroup(m_addr, group, bits, m_host.nceUsb());
    if (ordered)
        m_outbox->sendAfterPending(cmd);
    else
        m_outbox->send(cmd);
    // The whole function state is stored with the group number; commandSettled and commandNotTaken
    // use only that group's part of it.
    m_groupSent.insert(cmd, {group, functionsOn()});
    showFunctionCells();
}

void ThrottleModel::sendFunctionsAfterPress(int i)
{
    clsItem *it = item();
    if (!it)
        return;
    // The headlight goes to the item for either group, though only the group-1 byte carries it.
    it->setHeadlight(m_headlightOn);
    // In order, never replacing the command before it: a momentary press must reach the station before its
    // release, however short the press.
    if (i <= 4) {
        it->setFunctionsLow(std::uint8_t((m_states & 0x0F) | (m_headlightOn ? 0x10 : 0)));
        sendGroup(1, true);
    } else {
        it->setFunctionsHigh(std::uint8_t(m_states >> 4));
        sendGroup(2, true);
    }
}
