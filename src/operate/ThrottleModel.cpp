#include "operate/ThrottleModel.h"

#include "core/PendingWrites.h"
#include "core/clsItem.h"
#include "operate/OperateHost.h"
#include "operate/SpeedScale.h"
#include "operate/ThrottleCommands.h"

#include <Qt>

#include <algorithm>

namespace {

const QString kThisItem = QStringLiteral("Emergency Stop - This Item");
const QString kAllItems = QStringLiteral("Emergency Stop - All Items");
const QString kHeadlightLabel = QStringLiteral("FL - Headlight");

constexpr std::uint8_t kInUse = 0x01;
constexpr std::uint8_t kLatching = 0x02;
constexpr std::uint8_t kOnMark = 0x04;

bool isLatch(ThrottleModel::FnTag t)
{
    using T = ThrottleModel::FnTag;
    return t == T::LatchDn || t == T::LatchUp || t == T::LatchGy;
}

ThrottleModel::FnTag tagFor(bool use, bool latch)
{
    using T = ThrottleModel::FnTag;
    if (use)
        return latch ? T::LatchDn : T::PressOf;
    return latch ? T::LatchGy : T::PressGy;
}

} // namespace

QString ThrottleModel::tagName(FnTag t)
{
    switch (t) {
    case FnTag::LatchDn:
        return QStringLiteral("LatchDn");
    case FnTag::LatchUp:
        return QStringLiteral("LatchUp");
    case FnTag::LatchGy:
        return QStringLiteral("LatchGy");
    case FnTag::PressOf:
        return QStringLiteral("PressOf");
    case FnTag::PressOn:
        return QStringLiteral("PressOn");
    case FnTag::PressGy:
        return QStringLiteral("PressGy");
    }
    return {};
}

QString ThrottleModel::pictureKey(FnTag t)
{
    switch (t) {
    case FnTag::LatchDn:
        return QStringLiteral("RedDown");
    case FnTag::LatchUp:
        return QStringLiteral("GreenUp");
    case FnTag::LatchGy:
        return QStringLiteral("GreyDown");
    case FnTag::PressOf:
        return QStringLiteral("ButtonOff");
    case FnTag::PressOn:
        return QStringLiteral("ButtonOn");
    case FnTag::PressGy:
        return QStringLiteral("ButtonGrey");
    }
    return {};
}

ThrottleModel::ThrottleModel(OperateHost &host, QObject *parent)
    : QObject(parent), m_host(host), m_emStopTooltip(kThisItem)
{
}

ThrottleModel::~ThrottleModel()
{
    if (m_session)
        m_host.operateEntry(m_session->slot()).setReports({}, {});
}

clsItem *ThrottleModel::item() const { return m_host.item(m_itemIndex); }

bool ThrottleModel::open(const QString &rowKey)
{
    m_session = OperateSession::beginForRow(m_host, rowKey, m_itemIndex);
    if (!m_session)
        return false;
    m_rowKey = rowKey;
    clsItem *it = item();
    OperateEntry &entry = m_host.operateEntry(m_session->slot());
    m_outbox = new OperateOutbox(entry, this);
    entry.setReports([this](const QByteArray &command, WriteOutcome outcome) { commandSettled(command, outcome); },
                     [this] { linkLost(); });
    connect(m_outbox, &OperateOutbox::drained, this, [this] {
        if (m_stopBusy) {
            m_stopBusy = false;
            emit changed();
        }
    });

    m_addr = LocoAddress::fromCVs(it->MainCV(0), it->MainCV(16), it->MainCV(17), it->MainCV(18), it->MainCV(28));

    m_tags[0] = FnTag::LatchDn;
    m_labels[0] = kHeadlightLabel;
    for (int i = 1; i <= 8; ++i) {
        m_codes[std::size_t(i - 1)] = it->FunctionCode(i - 1);
        m_boxes.caption[std::size_t(i - 1)] = it->FunctionName(i - 1);
        m_labels[std::size_t(i)] = it->FunctionName(i - 1);
        setFnTagFromCode(i);
    }
    m_boxes.percent = it->OptionValue(3) != 0;
    m_kind = it->CentreZero() ? SpeedDial::Kind::CentreZero : SpeedDial::Kind::Normal;
    m_boxes.centreZero = it->CentreZero();
    for (int i = 0; i < 3; ++i) {
        m_stepIndex[std::size_t(i)] = std::clamp(int(it->OptionValue(i)), 0, 3);
        m_boxes.stepList[std::size_t(i)] = m_stepIndex[std::size_t(i)];
    }
    restDial();

    // The run state starts from rest; nothing is sent for it.
    it->setSpeed(0);
    it->setForward(true);
    it->setHeadlight(false);
    it->setFunctionsLow(0);
    it->setFunctionsHigh(0);
    m_headlightOn = false;
    m_states = 0;
    m_speedSent.clear();
    m_groupSent.clear();
    m_speedOnTrack = speedShown();
    m_functionsOnTrack = {};

    m_host.refreshItemList();
    m_host.setOperateLock();
    return true;
}

void ThrottleModel::close(bool updateItem)
{
    if (!m_session)
        return;
    std::optional<int> replaced;
    if (updateItem && m_optionsChanged) {
        if (clsItem *it = item()) {
            for (int i = 0; i < 8; ++i) {
                it->setFunctionName(i, m_boxes.caption[std::size_t(i)]);
                it->setFunctionCode(i, m_codes[std::size_t(i)]);
            }
            for (int i = 0; i < 3; ++i)
                it->setOptionValue(i, qint16(m_stepIndex[std::size_t(i)]));
            it->setOptionValue(3, m_boxes.percent ? 1 : 0);
            it->setCentreZero(m_kind == SpeedDial::Kind::CentreZero);
            it->setFlagAt(2, u'E');
            const clsItem copy = clsItem::itemCopy(*it);
            it->setDeleted(true);
            replaced = m_itemIndex;
            m_itemIndex = m_host.appendItem(copy);
            m_host.refreshItemList();
            m_host.markListEdited();
        }
    }
    if (clsItem *it = item()) {
        it->setSpeed(0);
        it->setForward(true);
        it->setHeadlight(false);
        it->setFunctionsLow(0);
        it->setFunctionsHigh(0);
    }
    m_host.operateEntry(m_session->slot()).setReports({}, {});
    m_session->end(m_host, m_itemIndex, replaced);
    m_session.reset();
    m_host.refreshItemList();
    m_host.setOperateLock();
}

QString ThrottleModel::speedFrameCaption() const
{
    return QStringLiteral("Speed  -  CS%1").arg(slot(), 2, 10, QLatin1Char('0'));
}

bool ThrottleModel::fnEnabled(int i) const
{
    const FnTag t = m_tags[std::size_t(i)];
    return t != FnTag::LatchGy && t != FnTag::PressGy;
}

QString ThrottleModel::fnLabel(int i) const { return m_labels[std::size_t(i)]; }

bool ThrottleModel::forward() const
{
    const clsItem *it = item();
    return it ? it->Forward() : true;
}

QString ThrottleModel::stopTooltip() const
{
    if (m_itemStopped)
        return QStringLiteral("Close Item #%1 Operation").arg(m_itemIndex + 1);
    return QStringLiteral("Stop Item and Cancel all Functions");
}

int ThrottleModel::stepDegrees(int i) const
{
    const int idx = m_stepIndex[std::size_t(i)];
    switch (i) {
    case 0:
        return SpeedDial::minorDegrees(idx);
    case 1:
        return SpeedDial::majorDegrees(idx);
    default:
        return SpeedDial::discDegrees(idx);
    }
}

int ThrottleModel::maxStep() const
{
    const clsItem *it = item();
    return SpeedScale::forSpeedSteps(it ? it->SpeedSteps() : 28).maxStep();
}

void ThrottleModel::setFnTagFromCode(int i)
{
    const std::uint8_t code = m_codes[std::size_t(i - 1)];
    m_tags[std::size_t(i)] = tagFor(code & kInUse, code & kLatching);
}

// ---- Commands ----------------------------------------------------------------------------------------------

void ThrottleModel::sendSpeed(bool ordered)
{
    clsItem *it = item();
    if (!it || !m_outbox)
        return;
    m_addr = LocoAddress::fromCVs(it->MainCV(0), it->MainCV(16), it->MainCV(17), it->MainCV(18), it->MainCV(28));
    const auto scale = SpeedScale::forSpeedSteps(it->SpeedSteps());
    const QByteArray cmd = ThrottleCommands::speed(m_addr, scale, it->Forward(), it->Speed(), it->MainCV(18));
    if (ordered)
        m_outbox->sendAfterPending(cmd);
    else
        m_outbox->send(cmd);
    // A locomotive's emergency stop leaves it at rest.
    if (it->Speed() == ThrottleCommands::kEmergencyStop)
        it->setSpeed(0);
    m_speedSent.insert(cmd, speedShown());
    showSpeedCell();
}

// The list shows the item's record, as the panel does: one source for both.
void ThrottleModel::showSpeedCell()
{
    clsItem *it = item();
    if (!it)
        return;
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
    return {it ? it->Speed() : qint16(0), it ? it->Forward() : true, m_angle, m_speedText, m_stepText, m_speedActive};
}

ThrottleModel::FunctionsOn ThrottleModel::functionsOn() const
{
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
        it->setFunctionsLow(std::uint8_t((m_states & 0x0F) | (m_headlightOn ? 0x10 : 0)));
        it->setFunctionsHigh(std::uint8_t(m_states >> 4));
    }
    m_functionsActive = std::find(on.begin(), on.end(), true) != on.end();
}

void ThrottleModel::commandSettled(const QByteArray &command, WriteOutcome outcome)
{
    const auto s = m_speedSent.constFind(command);
    const auto g = m_groupSent.constFind(command);
    const int kind = s != m_speedSent.constEnd() ? 0 : g != m_groupSent.constEnd() ? g->first : -1;
    if (outcome == WriteOutcome::Refused || outcome == WriteOutcome::NotSent) {
        if (kind >= 0)
            commandNotTaken(command, kind, outcome);
        return;
    }
    if (kind >= 0) {
        std::erase_if(m_unconfirmed, [kind](const auto &u) { return u.first == kind; });
        if (outcome == WriteOutcome::NoReply)
            m_unconfirmed.emplace_back(kind, commandName(command));
    }
    if (s != m_speedSent.constEnd()) {
        m_speedOnTrack = *s;
        return;
    }
    if (g != m_groupSent.constEnd()) {
        // Group one carries F0-F4, group two F5-F8.
        const auto [group, on] = *g;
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
    const bool later = std::any_of(unsent.begin(), unsent.end(), [&](const QByteArray &c) {
        return kind == 0 ? m_speedSent.contains(c) : m_groupSent.contains(c) && m_groupSent.value(c).first == kind;
    });
    if (!later) {
        if (kind == 0) {
            showSpeedOnTrack();
        } else {
            FunctionsOn on = functionsOn();
            const int first = kind == 1 ? 0 : 5, last = kind == 1 ? 4 : 8;
            for (int i = first; i <= last; ++i)
                on[std::size_t(i)] = m_functionsOnTrack[std::size_t(i)];
            showFunctions(on);
            m_commandsActive = m_speedActive || m_functionsActive;
            showFunctionCells();
        }
        emit changed();
    }
    emit commandsNotSent({line});
}

void ThrottleModel::showSpeedOnTrack()
{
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
    return QString::fromLatin1(command.mid(2).toHex(' ').toUpper());
}

void ThrottleModel::linkLost()
{
    if (!m_session)
        return;
    QStringList notSent;
    for (const auto &u : std::exchange(m_unconfirmed, {}))
        notSent << u.second + QStringLiteral("  -  ") + PendingWrites::outcomeText(WriteOutcome::NoReply);
    if (m_outbox) {
        for (const QByteArray &c : m_outbox->unsent())
            notSent << commandName(c) + QStringLiteral("  -  ") + PendingWrites::outcomeText(WriteOutcome::NotSent);
        m_outbox->dropAll();
    }
    m_stopBusy = false;
    showFunctions(m_functionsOnTrack);
    showSpeedOnTrack();
    showFunctionCells();
    emit changed();
    if (!notSent.isEmpty())
        emit commandsNotSent(notSent);
}

// Without a command station a command goes nowhere: the panel does not move, so that it never shows what the
// station was not told.
bool ThrottleModel::inputAllowed() const { return m_session && m_host.linkConnected(); }

void ThrottleModel::sendGroup(int group, bool ordered)
{
    clsItem *it = item();
    if (!it || !m_outbox)
        return;
    m_addr = LocoAddress::fromCVs(it->MainCV(0), it->MainCV(16), it->MainCV(17), it->MainCV(18), it->MainCV(28));
    const std::uint8_t bits = group == 1 ? it->FunctionsLow() : it->FunctionsHigh();
    const QByteArray cmd = ThrottleCommands::functionGroup(m_addr, group, bits, m_host.nceUsb());
    if (ordered)
        m_outbox->sendAfterPending(cmd);
    else
        m_outbox->send(cmd);
    m_groupSent.insert(cmd, {group, functionsOn()});
    showFunctionCells();
}

void ThrottleModel::sendFunctionsAfterPress(int i)
{
    clsItem *it = item();
    if (!it)
        return;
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

void ThrottleModel::endEmStopMarks()
{
    m_emStop = false;
    m_emStopTooltip = kThisItem;
}

// ---- Functions and direction -------------------------------------------------------------------------------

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
    const auto sp = SpeedDial::speedFor(m_angle, m_kind, m);
    m_speedText = SpeedDial::percentText(sp.f, m);
    m_stepText = SpeedDial::stepText(sp.f);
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

// ---- Stops -------------------------------------------------------------------------------------------------

void ThrottleModel::stopSequence(bool keepDirection)
{
    clsItem *it = item();
    if (!it)
        return;
    m_stopBusy = true;
    it->setSpeed(0);
    if (!keepDirection)
        it->setForward(true);
    restDial();
    m_speedActive = false;
    sendSpeed(false);
    for (int i = 0; i <= 8; ++i) {
        if (i >= 1)
            m_codes[std::size_t(i - 1)] &= std::uint8_t(~kOnMark);
        if (m_tags[std::size_t(i)] == FnTag::LatchUp)
            m_tags[std::size_t(i)] = FnTag::LatchDn;
    }
    // The panel's own record of what is on goes with the buttons, so that the next press starts from off.
    m_headlightOn = false;
    m_states = 0;
    it->setHeadlight(false);
    it->setFunctionsLow(0);
    sendGroup(1, true);
    it->setFunctionsHigh(0);
    sendGroup(2, true);
    m_functionsActive = false;
    m_commandsActive = false;
    endEmStopMarks();
    if (m_outbox && m_outbox->idle())
        m_stopBusy = false;
}

void ThrottleModel::stopButton()
{
    if (!m_session || m_stopBusy)
        return;
    if (m_itemStopped) {
        emit closeRequested();
        return;
    }
    stopSequence(false);
    m_itemStopped = true;
    emit changed();
}

void ThrottleModel::emergencyButton()
{
    if (!m_session)
        return;
    if (m_outbox)
        m_outbox->dropAll();
    if (m_emStop) {
        m_host.initiateEmStop();
    } else if (clsItem *it = item()) {
        restDial();
        m_speedActive = false;
        it->setSpeed(ThrottleCommands::kEmergencyStop);
        it->setForward(true);
        sendSpeed(false);
        m_emStopTooltip = kAllItems;
    }
    restDial();
    m_speedActive = false;
    m_commandsActive = false;
    m_itemStopped = false;
    m_emStop = true;
    emit changed();
}

void ThrottleModel::externalEmStop()
{
    if (m_outbox)
        m_outbox->dropAll();
    restDial();
    m_speedActive = false;
    // The station has stopped every locomotive: the item and the list show it at rest, as the dial does.
    if (clsItem *it = item())
        it->setSpeed(0);
    m_speedOnTrack = speedShown();
    showSpeedCell();
    m_commandsActive = false;
    m_itemStopped = false;
    m_emStop = true;
    m_emStopTooltip = kAllItems;
    emit changed();
}

void ThrottleModel::clearEmStop()
{
    endEmStopMarks();
    emit changed();
}

bool ThrottleModel::keyDown(int key, bool ctrl, bool keypad)
{
    if (key == Qt::Key_Pause) {
        emergencyButton();
        return true;
    }
    if (m_optionsMode || !m_session)
        return false;
    switch (key) {
    case Qt::Key_F:
        setDirection(true);
        return true;
    case Qt::Key_R:
        setDirection(false);
        return true;
    case Qt::Key_U:
        stepButton(0);
        return true;
    case Qt::Key_D:
        stepButton(3);
        return true;
    case Qt::Key_I:
    case Qt::Key_PageUp:
        stepButton(1);
        return true;
    case Qt::Key_S:
    case Qt::Key_PageDown:
        stepButton(2);
        return true;
    case Qt::Key_X:
        stopButton();
        return true;
    case Qt::Key_L:
        pressFunction(0);
        return true;
    case Qt::Key_Up:
        if (ctrl) {
            stepButton(0);
            return true;
        }
        return false;
    case Qt::Key_Down:
        if (ctrl) {
            stepButton(3);
            return true;
        }
        return false;
    default:
        break;
    }
    if (!keypad && key >= Qt::Key_1 && key <= Qt::Key_8) {
        pressFunction(key - Qt::Key_0);
        return true;
    }
    return false;
}

void ThrottleModel::keyUp(int key, bool keypad)
{
    if (m_optionsMode || !m_session || keypad)
        return;
    if (key >= Qt::Key_1 && key <= Qt::Key_8)
        releaseFunction(key - Qt::Key_0);
}

// ---- Options -----------------------------------------------------------------------------------------------

void ThrottleModel::stopForOptions()
{
    if (!m_session || m_stopBusy)
        return;
    stopSequence(true);
    emit changed();
}

void ThrottleModel::openOptions()
{
    m_optionsMode = true;
    for (int i = 1; i <= 8; ++i) {
        const auto k = std::size_t(i - 1);
        m_boxes.use[k] = fnEnabled(i);
        m_boxes.latch[k] = isLatch(m_tags[std::size_t(i)]);
        m_entryCodes[k] = std::uint8_t((m_boxes.use[k] ? kInUse : 0) | (m_boxes.latch[k] ? kLatching : 0));
    }
    m_boxes.centreZero = m_kind == SpeedDial::Kind::CentreZero;
    m_centreZeroAtEntry = m_boxes.centreZero;
    m_perCentAtEntry = m_boxes.percent;
    m_optionEdited = false;
    emit changed();
}

bool ThrottleModel::validateCaption(int i)
{
    if (i < 1 || i > 8)
        return true;
    QString &box = m_boxes.caption[std::size_t(i - 1)];
    if (box.size() > kCaptionMax) {
        box.truncate(kCaptionMax);
        return false;
    }
    if (box.isEmpty())
        box = QStringLiteral("Function - F%1").arg(i);
    if (box != m_labels[std::size_t(i)])
        m_optionEdited = true;
    return true;
}

void ThrottleModel::redrawButtonsFromCodes()
{
    for (int i = 1; i <= 8; ++i) {
        const auto k = std::size_t(i - 1);
        m_codes[k] = std::uint8_t((m_codes[k] & ~(kInUse | kLatching | kOnMark)) | (m_boxes.use[k] ? kInUse : 0) |
                                  (m_boxes.latch[k] ? kLatching : 0));
        setFnTagFromCode(i);
    }
}

void ThrottleModel::acceptOptions()
{
    if (!m_optionsMode)
        return;
    for (int i = 1; i <= 8; ++i) {
        const auto k = std::size_t(i - 1);
        const std::uint8_t now = std::uint8_t((m_boxes.use[k] ? kInUse : 0) | (m_boxes.latch[k] ? kLatching : 0));
        if (now != m_entryCodes[k])
            m_optionEdited = true;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        if (m_boxes.stepList[i] != m_stepIndex[i]) {
            m_stepIndex[i] = std::clamp(m_boxes.stepList[i], 0, 3);
            m_optionEdited = true;
        }
    }
    if (m_boxes.centreZero != m_centreZeroAtEntry || m_boxes.percent != m_perCentAtEntry)
        m_optionEdited = true;
    if (m_optionEdited)
        m_optionsChanged = true;
    for (int i = 1; i <= 8; ++i)
        m_labels[std::size_t(i)] = m_boxes.caption[std::size_t(i - 1)];
    redrawButtonsFromCodes();
    m_kind = m_boxes.centreZero ? SpeedDial::Kind::CentreZero : SpeedDial::Kind::Normal;
    restDial();
    m_optionEdited = false;
    m_optionsMode = false;
    emit changed();
}

void ThrottleModel::cancelOptions()
{
    if (!m_optionsMode)
        return;
    m_optionEdited = false;
    for (std::size_t k = 0; k < 8; ++k) {
        m_boxes.use[k] = m_entryCodes[k] & kInUse;
        m_boxes.latch[k] = m_entryCodes[k] & kLatching;
    }
    redrawButtonsFromCodes();
    m_boxes.percent = m_perCentAtEntry;
    m_boxes.centreZero = m_centreZeroAtEntry;
    m_kind = m_centreZeroAtEntry ? SpeedDial::Kind::CentreZero : SpeedDial::Kind::Normal;
    restDial();
    m_optionsMode = false;
    emit changed();
}

QString ThrottleModel::updateTitle(const QString &windowCaption)
{
    QString n = windowCaption.mid(6);
    const int dash = int(n.indexOf(QStringLiteral(" - ")));
    if (dash >= 0)
        n = n.left(dash);
    return QStringLiteral("Item #") + n + QStringLiteral(" - Function/Speed Options Changed");
}
