/*
 * Drives the operating panel of a Light-It item. open takes an operate session for a list row,
 * reads the mode from the item's hidden mode CV and, in Loco mode, rebuilds the function-state CVs
 * from the LED bits. Each press changes the item's CVs, rewrites the row's "Funct 1-8" cell and
 * writes a command through the session's operate entry. send records each command with a snapshot
 * of what was then shown. commandSettled moves m_onTrack to the snapshot of a command that reached
 * the station, and linkLost restores it after dropping a pending write. Brightness is edited
 * locally, then sent one LED per answered question during the transfer steps.
 */
#include "operate/LightItModel.h"

#include "core/MorvaneState.h"
#include "core/PendingWrites.h"
#include "core/clsItem.h"
#include "operate/AccessoryModel.h"
#include "operate/OperateEntry.h"
#include "operate/OperateHost.h"
#include "operate/LightItCommands.h"

#include <utility>

namespace {

constexpr int kHiddenMode = 120;
constexpr int kHiddenStates = 121;
constexpr int kHiddenAspect = 122;
constexpr int kFunctionCV = 132;
constexpr int kAddressLowCV = 143;
constexpr int kAddressHighCV = 144;
constexpr int kAspectPictureCV = 145;
constexpr int kFirstStateCV = 249;
constexpr std::uint8_t kAccessoryBit = 0x08;
const char *const kMarkers[3] = {"W/G", "Y", "R"};

} // namespace

LightItModel::LightItModel(OperateHost &host, MorvaneState &state, QObject *parent)
    : QObject(parent), m_host(host), m_state(state)
{
}

LightItModel::~LightItModel()
{
    // The report callbacks capture this, so they are cleared before the model goes away.
    if (m_session)
        m_host.operateEntry(m_session->slot()).setReports({}, {});
}

clsItem *LightItModel::item() const { return m_host.item(m_itemIndex); }

std::uint8_t LightItModel::cv(int number) const
{
    const clsItem *it = item();
    // CV numbers are 1-based while MainCV is 0-based, so CV 143 is MainCV(142); with no item every
    // CV reads 0.
    return it ? it->MainCV(number - 1) : 0;
}

void LightItModel::setCV(int number, std::uint8_t value)
{
    if (clsItem *it = item())
        it->setMainCV(number - 1, value);
}

bool LightItModel::open(const QString &rowKey)
{
    // beginForRow fills m_itemIndex through its reference argument.
    m_session = OperateSession::beginForRow(m_host, rowKey, m_itemIndex);
    if (!m_session)
        return false;
    m_rowKey = rowKey;
    clsItem *it = item();
    AccessoryModel::setUpOutputs(*it);
    m_mode = LightItCommands::modeFromCV(it->HiddenCV(kHiddenMode));
    if (m_mode == Mode::Loco) {
        // The function-state bytes are rebuilt from the LEDs that are on.
        for (int c = kFirstStateCV; c < kFirstStateCV + 5; ++c)
            setCV(c, 0);
        const std::uint8_t s = it->HiddenCV(kHiddenStates);
        for (int k = 0; k < 3; ++k) {
            if (!(s & (1u << k)))
                continue;
            // For example, LED 1 on with CV 133 = 7 sets bit 0x04 of CV 250. A function number
            // above 28 sets nothing.
            if (const auto t = LightItCommands::functionTarget(cv(kFunctionCV + k)))
                setCV(t->stateCV, std::uint8_t(cv(t->stateCV) | t->bit));
        }
    }
    m_brightIndex = 0;
    m_statesChanged = false;
    m_sent.clear();
    m_lastWritten.clear();
    const std::uint8_t states = it->HiddenCV(kHiddenStates);
    const int aspect = it->HiddenCV(kHiddenAspect);
    m_column = m_mode == Mode::Loco ? LightItCommands::locoColumn(states)
               : m_mode == Mode::Accessory
                   ? LightItCommands::accessoryColumn(states & kAccessoryBit)
                   : LightItCommands::signalColumn(aspectPicture(aspect), LightItCommands::aspectNumber(aspect));
    // The opening state counts as what the station holds until a command is confirmed.
    m_onTrack = shown();
    m_host.operateEntry(m_session->slot())
        .setReports([this](const QByteArray &command, WriteOutcome outcome) { commandSettled(command, outcome); },
                    [this] { linkLost(); });
    m_host.refreshItemList();
    m_host.setOperateLock();
    return true;
}

void LightItModel::close()
{
    if (!m_session)
        return;
    if (m_statesChanged)
        m_host.markAccessoryStatusChanged();
    if (m_state.items().bListChanged)
        m_host.showListChangedMark();
    // The callbacks are cleared before the session ends, so no late report reaches a closed model.
    m_host.operateEntry(m_session->slot()).setReports({}, {});
    m_session->end(m_host, m_itemIndex);
    m_session.reset();
    m_host.refreshItemList();
    m_host.setOperateLock();
}

// ---- Display ---------------------------------------------------------------------------------------------------

bool LightItModel::ledButtonOn(int led) const
{
    const clsItem *it = item();
    return m_mode == Mode::Loco && it && (it->HiddenCV(kHiddenStates) & (1u << led));
}

bool LightItModel::ledLit(int led) const
{
    switch (m_mode) {
    case Mode::Loco:
        return ledButtonOn(led);
    case Mode::Accessory:
        return accessoryOn();
    case Mode::Signal:
        // Signal mode lights no LED button; the aspect picture shows the state instead.
        return false;
    }
    return false;
}

QString LightItModel::ledFunctionLabel(int led) const { return QStringLiteral("F%1").arg(cv(kFunctionCV + led)); }

bool LightItModel::accessoryOn() const
{
    const clsItem *it = item();
    return it && (it->HiddenCV(kHiddenStates) & kAccessoryBit);
}

int LightItModel::selectedAspect() const
{
    const clsItem *it = item();
    return it ? it->HiddenCV(kHiddenAspect) : 0;
}

int LightItModel::aspectPicture(int button) const { return cv(kAspectPictureCV + button); }

int LightItModel::brightness(int led) const { return cv(LightItCommands::BrightnessCV + led); }

// ---- Operation -------------------------------------------------------------------------------------------------

void LightItModel::send(const std::optional<QByteArray> &command, const QString &name)
{
    // A command that could not be built (such as address 0) is neither written nor recorded.
    if (!command || !m_session)
        return;
    m_host.operateEntry(m_session->slot()).write(*command);
    m_lastWritten = *command;
    // The snapshot is taken after the press has already changed the item and column, so it holds
    // the state this command asks for. An identical command sent again replaces the earlier entry.
    m_sent.insert(*command, {name, shown()});
}

void LightItModel::stateColumn(const QString &text)
{
    m_statesChanged = true;
    m_column = text;
    m_host.setListCell(m_rowKey, QStringLiteral("Funct 1-8"), text);
}

LightItModel::Shown LightItModel::shown() const
{
    Shown s;
    if (const clsItem *it = item()) {
        s.states = it->HiddenCV(kHiddenStates);
        s.aspect = it->HiddenCV(kHiddenAspect);
    }
    for (int k = 0; k < 5; ++k)
        s.stateCVs[std::size_t(k)] = cv(kFirstStateCV + k);
    s.column = m_column;
    return s;
}

void LightItModel::show(const Shown &s)
{
    if (clsItem *it = item()) {
        it->setHiddenCV(kHiddenStates, s.states);
        it->setHiddenCV(kHiddenAspect, s.aspect);
    }
    for (int k = 0; k < 5; ++k)
        setCV(kFirstStateCV + k, s.stateCVs[std::size_t(k)]);
    m_column = s.column;
    m_host.setListCell(m_rowKey, QStringLiteral("Funct 1-8"), s.column);
}

void LightItModel::commandSettled(const QByteArray &command, WriteOutcome outcome)
{
    // Acknowledged or unanswered, the command reached the station, which may hold it.
    if (outcome == WriteOutcome::Refused || outcome == WriteOutcome::NotSent)
        return;
    const auto s = m_sent.constFind(command);
    if (s == m_sent.constEnd())
        return;
    m_onTrack = s->second;
    // Only the latest confirmed-or-unanswered command is remembered as unconfirmed; an
    // acknowledged one clears it.
    m_unconfirmed = outcome == WriteOutcome::NoReply ? s->first : QString();
}

void LightItModel::linkLost()
{
    if (!m_session)
        return;
    QStringList lines;
    if (!m_unconfirmed.isEmpty())
        lines << std::exchange(m_unconfirmed, {}) + QStringLiteral("  -  ") +
                     PendingWrites::outcomeText(WriteOutcome::NoReply);
    if (m_host.operateEntry(m_session->slot()).pending()) {
        // The pending write is taken to be the last one written, so its name labels the NotSent
        // line.
        const QString name = m_sent.value(m_lastWritten).first;
        m_host.operateEntry(m_session->slot()).drop();
        // The panel and list fall back to the last state the station took, undoing presses whose
        // commands were dropped.
        show(m_onTrack);
        emit changed();
        lines << name + QStringLiteral("  -  ") + PendingWrites::outcomeText(WriteOutcome::NotSent);
    }
    if (!lines.isEmpty())
        emit commandsNotSent(lines);
}

void LightItModel::pressLed(int led)
{
    clsItem *it = item();
    if (!it || !m_session || m_mode != Mode::Loco || led < 0 || led > 2)
        return;
    // XOR toggles just this LED's bit; the function-state CV bit is toggled the same way below.
    const std::uint8_t s = it->HiddenCV(kHiddenStates) ^ std::uint8_t(1u << led);
    it->setHiddenCV(kHiddenStates, s);
    if (const auto t = LightItCommands::functionTarget(cv(kFunctionCV + led))) {
        const std::uint8_t data = cv(t->stateCV) ^ t->bit;
        setCV(t->stateCV, data);
        stateColumn(LightItCommands::locoColumn(s));
        send(LightItCommands::function(cv(kAddressLowCV), cv(kAddressHighCV), t->op, data),
             QStringLiteral("LED %1 (%2) %3")
                 .arg(QString::fromLatin1(kMarkers[led]), ledFunctionLabel(led),
                      (s & (1u << led)) ? QStringLiteral("On") : QStringLiteral("Off")));
    } else {
        // With no function target the LED state and column still change, but nothing is sent.
        stateColumn(LightItCommands::locoColumn(s));
    }
    emit changed();
}

void LightItModel::pressAccessory()
{
    clsItem *it = item();
    if (!it || !m_session || m_mode != Mode::Accessory)
        return;
    std::uint8_t s = it->HiddenCV(kHiddenStates);
    const bool wasOn = s & kAccessoryBit;
    // Turning on sets the low four bits (the three LED bits and 0x08) and turning off clears them,
    // so 0x00 becomes 0x0F and back; the high four bits are kept.
    s = wasOn ? std::uint8_t(s & 0xF0) : std::uint8_t(s | 0x0F);
    it->setHiddenCV(kHiddenStates, s);
    stateColumn(LightItCommands::accessoryColumn(!wasOn));
    send(LightItCommands::accessory(cv(kAddressLowCV), cv(kAddressHighCV), !wasOn),
         wasOn ? QStringLiteral("Accessory Off") : QStringLiteral("Accessory On"));
    emit changed();
}

void LightItModel::pressAspect(int button)
{
    clsItem *it = item();
    if (!it || !m_session || m_mode != Mode::Signal || button < 0 || button >= kAspectButtons)
        return;
    // The button index is stored, not the aspect number: button 16 is stored as 16 but sent as 30.
    it->setHiddenCV(kHiddenAspect, std::uint8_t(button));
    const std::uint8_t n = LightItCommands::aspectNumber(button);
    stateColumn(LightItCommands::signalColumn(aspectPicture(button), n));
    send(LightItCommands::aspect(cv(kAddressLowCV), cv(kAddressHighCV), n), QStringLiteral("Aspect %1").arg(n));
    emit changed();
}

void LightItModel::selectBrightness(int led)
{
    if (led < 0 || led > 2 || transferring())
        return;
    m_brightIndex = led;
    emit changed();
}

void LightItModel::brightnessButton(int button)
{
    if (transferring())
        return;
    const int v = brightness(m_brightIndex);
    int n = v;
    // Buttons 0 to 3 step by +1, +16, -16 and -1.
    switch (button) {
    case 0:
        n = v + 1;
        break;
    case 1:
        n = v + 16;
        break;
    case 2:
        n = v - 16;
        break;
    case 3:
        n = v - 1;
        break;
    default:
        return;
    }
    // For example, 250 with button 1 clamps to 255. A step already at the limit changes nothing
    // and marks nothing.
    n = std::clamp(n, 0, 255);
    if (n == v)
        return;
    // Only the item's CV changes here; the decoder gets the value through the transfer.
    setCV(LightItCommands::BrightnessCV + m_brightIndex, std::uint8_t(n));
    m_statesChanged = true;
    emit changed();
}

// ---- Brightness transfer ---------------------------------------------------------------------------------------

void LightItModel::beginTransfer()
{
    if (transferring() || !m_session)
        return;
    m_transferLed = 0;
    emit changed();
}

QString LightItModel::transferQuestion() const
{
    // With no transfer running, the question names LED 0.
    const int led = m_transferLed.value_or(0);
    return QStringLiteral(" To transfer the ") + QString::fromLatin1(kMarkers[led]) +
           QStringLiteral(" LED Brightness setting   \r\n press the Program button on the Light-It, then click OK   "
                          "\r\n\r\n Click Cancel to skip this transfer operation        ");
}

bool LightItModel::answerTransfer(bool ok)
{
    if (!m_transferLed || !ok)
        return false;
    const int led = *m_transferLed;
    // The value goes as stored now; in Loco mode address 0 builds no DCC packet, so nothing is
    // written then.
    send(LightItCommands::brightness(m_mode, cv(kAddressLowCV), cv(kAddressHighCV), led, std::uint8_t(brightness(led)),
                                     m_state.link().bNCEUSB),
         QStringLiteral("%1 LED Brightness %2").arg(QString::fromLatin1(kMarkers[led])).arg(brightness(led)));
    return true;
}

void LightItModel::nextTransferLed()
{
    if (!m_transferLed)
        return;
    // The LEDs run 0, 1, 2, and after LED 2 the transfer ends.
    if (*m_transferLed >= 2)
        m_transferLed.reset();
    else
        m_transferLed = *m_transferLed + 1;
    emit changed();
}
