#include "operate/AccessoryModel.h"

#include "core/MorvaneState.h"
#include "core/clsItem.h"
#include "operate/AccessoryCommands.h"
#include "operate/OperateHost.h"
#include "operate/TurnoutControl.h"
#include "items/AccessoryOutputs.h"
#include "items/TurnoutWord.h"
#include "core/TextFormat.h"

#include <Qt>

namespace {

constexpr int kFlagOutputsSetUp = 8;


} // namespace

AccessoryModel::AccessoryModel(OperateHost &host, MorvaneState &state, TurnoutControl &turnouts, QObject *parent)
    : QObject(parent), m_host(host), m_state(state), m_turnouts(turnouts), m_writes(state.queue)
{
    connect(&m_writes, &PendingWrites::acknowledged, this,
            [this](int key) { throwSettled(key, WriteOutcome::Acknowledged); });
    connect(&m_writes, &PendingWrites::lost, this, &AccessoryModel::throwSettled);
    connect(&m_writes, &PendingWrites::allSettled, this, [this] {
        const QStringList lines = PendingWrites::lostLines(m_writes.takeLost());
        if (!lines.isEmpty() && m_session)
            emit throwsNotConfirmed(lines);
    });
}

quint64 AccessoryModel::throwTurnout(int address, bool normal)
{
    // While no station is connected (the link lost, its reconnection held by the open panels) a throw is not
    // kept to go out once one answers again: it is not queued at all, and counts as not sent.
    if (!m_state.link().bConnected)
        return 0;
    m_turnouts.updateTurnoutState(address, normal ? u'N' : u'R');
    return m_turnouts.lastCommandSerial();
}

void AccessoryModel::followThrow(int k, bool normal, bool before, const QString &label, quint64 serial)
{
    if (k >= 0 && k < 8) {
        if (m_openThrows[std::size_t(k)] == 0)
            m_settledNormal[std::size_t(k)] = before;
        ++m_openThrows[std::size_t(k)];
    }
    m_writes.follow(serial, k >= 0 ? 2 * k + (normal ? 0 : 1) : -1, label);
}

void AccessoryModel::throwSettled(int key, WriteOutcome outcome)
{
    if (key < 0 || key > 15)
        return;
    const auto k = std::size_t(key / 2);
    if (m_openThrows[k] > 0)
        --m_openThrows[k];
    // Unanswered, the command reached the station, which may have thrown the output.
    if (outcome == WriteOutcome::Acknowledged || outcome == WriteOutcome::NoReply) {
        m_settledNormal[k] = key % 2 == 0;
        return;
    }
    if (m_openThrows[k] > 0 || !m_session)
        return;
    applyOutput(int(k), m_settledNormal[k]);
    writeColumn();
    emit changed();
}

clsItem *AccessoryModel::item() const { return m_host.item(m_itemIndex); }

bool AccessoryModel::turnoutStateBit(int address) const
{
    if (address < 1 || address > int(m_state.turnouts().TurnoutStates.size()) * 8)
        return false;
    const int b = address - 1;
    return m_state.turnouts().TurnoutStates[std::size_t(b / 8)] & (1u << (b % 8));
}

bool AccessoryModel::setUpOutputs(clsItem &item)
{
    if (item.outputsSetUp())
        return false;
    for (int k = 0; k < 8; ++k) {
        item.setFunctionName(k, MorvaneState::lstFncOptn[2].value(k));
        item.setFunctionCode(k, quint8(MorvaneState::lstFncOptn[3].value(k).toInt()));
    }
    item.setFunctionsLow(0);
    item.setFunctionsHigh(0);
    item.setFlagAt(kFlagOutputsSetUp, u'Y');
    return true;
}

bool AccessoryModel::open(const QString &rowKey)
{
    m_session = OperateSession::beginForRow(m_host, rowKey, m_itemIndex);
    if (!m_session)
        return false;
    m_rowKey = rowKey;
    m_optionsChanged = m_statesChanged = false;
    clsItem *it = item();

    if (setUpOutputs(*it))
        m_optionsChanged = true;

    if (m_state.link().bConnected && !m_state.link().bNCEUSB)
        m_host.readTurnoutStates();
    it = item(); // the read runs the event loop: look the record up again

    const int progAddr = it->Speed() == 0 ? 1 : it->Speed();
    m_addrText = TextFormat::Zeros(progAddr, 4);
    m_dirnNormal = turnoutStateBit(progAddr);

    m_count = AccessoryOutputs::of(*it).count;
    const std::uint8_t mask = m_count >= 8 ? 0xFF : std::uint8_t((1u << m_count) - 1);
    m_states = it->FunctionsLow() & mask;
    for (int k = 0; k < 8; ++k) {
        const std::uint8_t stored = it->FunctionCode(k);
        m_codes[std::size_t(k)] = stored;
        if (exists(k) && (stored & 1)) {
            const int a = address(k);
            if (AccessoryCommands::isValidAddress(a)) {
                if (turnoutStateBit(a))
                    m_states |= std::uint8_t(1u << k);
                else
                    m_states &= std::uint8_t(~(1u << k));
            }
            m_labels[std::size_t(k)] = QLatin1Char(' ') + it->FunctionName(k).left(kCaptionMax).trimmed();
            m_captionBoxes[std::size_t(k)] = m_labels[std::size_t(k)];
        } else {
            m_codes[std::size_t(k)] &= std::uint8_t(~1u);
            m_labels[std::size_t(k)] = QStringLiteral(" Not Used");
            m_captionBoxes[std::size_t(k)] = QStringLiteral("Output %1").arg(k + 1);
        }
        if (m_codes[std::size_t(k)] != stored)
            m_optionsChanged = true;
    }
    if (m_states != it->FunctionsLow())
        m_statesChanged = true;
    it->setFunctionsLow(m_states);

    m_programMode = m_addrEditing = false;
    m_host.refreshItemList();
    m_host.setOperateLock();
    return true;
}

QString AccessoryModel::frameCaption() const
{
    return QStringLiteral("Program / Setup  -  CS%1").arg(slot(), 2, 10, QLatin1Char('0'));
}

bool AccessoryModel::inUse(int k) const { return k >= 0 && k < 8 && exists(k) && (m_codes[std::size_t(k)] & 1); }

int AccessoryModel::address(int k) const
{
    const clsItem *it = item();
    if (!it)
        return 0;
    return AccessoryOutputs::of(*it).address[std::size_t(k)];
}

bool AccessoryModel::buttonsEnabled(int k) const
{
    return inUse(k) && !m_programMode && !m_optionsMode && AccessoryCommands::isValidAddress(address(k));
}

QString AccessoryModel::normalPicture(int k) const
{
    if (!inUse(k))
        return QStringLiteral("GreyUp");
    return isNormal(k) ? QStringLiteral("GreenUp") : QStringLiteral("GreenUpOff");
}

QString AccessoryModel::reversePicture(int k) const
{
    if (!inUse(k))
        return QStringLiteral("GreyDown");
    return isNormal(k) ? QStringLiteral("RedDnOff") : QStringLiteral("RedDown");
}

QString AccessoryModel::addressLabel(int k) const
{
    if (!exists(k))
        return QStringLiteral(" ====");
    const int a = address(k);
    if (!AccessoryCommands::isValidAddress(a))
        return QStringLiteral(" Addr ----");
    return QStringLiteral(" Addr ") + TextFormat::Zeros(a, 4);
}

// ---- Outputs ---------------------------------------------------------------------------------------------------

void AccessoryModel::applyOutput(int k, bool normal)
{
    if (normal)
        m_states |= std::uint8_t(1u << k);
    else
        m_states &= std::uint8_t(~(1u << k));
    if (clsItem *it = item()) {
        if (m_states != it->FunctionsLow())
            m_statesChanged = true;
        it->setFunctionsLow(m_states);
    }
}

void AccessoryModel::writeColumn()
{
    m_host.setListCell(m_rowKey, QStringLiteral("Funct 1-8"), AccessoryCommands::outputColumn(m_states, m_count));
}

void AccessoryModel::clickOutput(int index)
{
    if (index < 0 || index > 15 || !m_session)
        return;
    const int k = index / 2;
    if (!buttonsEnabled(k))
        return;
    const bool normal = index % 2 == 0;
    const bool before = isNormal(k);
    applyOutput(k, normal);
    followThrow(
        k, normal, before,
        QStringLiteral("Output %1 %2").arg(k + 1).arg(normal ? QStringLiteral("Normal") : QStringLiteral("Reverse")),
        throwTurnout(address(k), normal));
    writeColumn();
    emit changed();
}

void AccessoryModel::toggleOutput(int n)
{
    const int k = n - 1;
    if (!inUse(k))
        return;
    clickOutput(2 * k + (isNormal(k) ? 1 : 0));
}

void AccessoryModel::updateLinkedTurnout(int index)
{
    if (index < 0 || index > 15 || !m_session)
        return;
    applyOutput(index / 2, index % 2 == 0);
    writeColumn();
    emit changed();
}

AccessoryModel::KeyAction AccessoryModel::keyDown(int key, bool keypad)
{
    if (key == Qt::Key_Pause) {
        m_host.initiateEmStop();
        return KeyAction::None;
    }
    if (m_programMode || m_addrEditing || m_optionsMode)
        return KeyAction::None;
    if (key == Qt::Key_X)
        return KeyAction::Close;
    if (!keypad && key >= Qt::Key_1 && key <= Qt::Key_8)
        toggleOutput(key - Qt::Key_0);
    return KeyAction::None;
}

// ---- Program / SetUp -------------------------------------------------------------------------------------------

void AccessoryModel::setProgramMode(bool on)
{
    if (m_optionsMode)
        return;
    m_programMode = on;
    if (!on) {
        m_sensedLabelVisible = false;
        m_sensedPictureVisible = false;
        setWatch(0);
    }
    emit changed();
}

void AccessoryModel::setWatch(int address)
{
    const int s = slot();
    if (s < 1)
        return;
    m_state.OperAcsySensed[std::size_t(s - 1)] = std::int16_t(address);
    m_state.OperAcsySensed[std::size_t(s + 7)] = std::int16_t(address == 0 ? 0 : m_itemIndex);
}

void AccessoryModel::addressFocus() { m_addrEditing = true; }

AccessoryModel::CharAction AccessoryModel::addressChar(QChar c)
{
    if (c.unicode() < 32 || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
        return CharAction::Pass;
    if (c == QLatin1Char('N') || c == QLatin1Char('n'))
        return CharAction::Normal;
    if (c == QLatin1Char('R') || c == QLatin1Char('r'))
        return CharAction::Route;
    return CharAction::Swallow;
}

void AccessoryModel::addressKeyUp()
{
    if (m_addrText.isEmpty())
        m_addrText = QStringLiteral("0000");
    else if (m_addrText.size() > 4)
        m_addrText = m_addrText.right(4);
}

std::optional<int> AccessoryModel::addressValue() const
{
    bool ok = false;
    const int v = m_addrText.left(4).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

bool AccessoryModel::validateAddress()
{
    addressKeyUp();
    m_addrEditing = false;
    const auto v = addressValue();
    if (!v || !AccessoryCommands::isValidAddress(*v)) {
        m_addrText = QStringLiteral("0000");
        emit changed();
        return false;
    }
    m_addrText = TextFormat::Zeros(*v, 4);
    setWatch(*v);
    const auto &entry = m_state.turnouts().TurnoutTable[std::size_t(*v)];
    m_dirnNormal = entry[0] & TurnoutWord::CommandedNormal;
    if (clsItem *it = item())
        it->setForward(m_dirnNormal);
    if (entry[3] != 0) {
        m_sensedNormal = entry[0] & TurnoutWord::ShownNormal;
        m_sensedPictureVisible = true;
        m_sensedLabel = QStringLiteral("Sensed");
    } else {
        m_sensedPictureVisible = false;
        m_sensedLabel = QStringLiteral("Not Sensed");
    }
    m_sensedLabelVisible = true;
    emit changed();
    return true;
}

bool AccessoryModel::clickDirection(int index)
{
    addressKeyUp();
    const auto v = addressValue();
    if (!v || !AccessoryCommands::isValidAddress(*v)) {
        m_addrText = QStringLiteral("0000");
        emit changed();
        return false;
    }
    const bool normal = index == 0;
    const quint64 serial = throwTurnout(*v, normal);
    if (clsItem *it = item()) {
        it->setSpeed(qint16(*v));
        // A direction that was not sent is not shown as set.
        if (serial != 0)
            it->setForward(normal);
    }
    if (serial != 0)
        m_dirnNormal = normal;
    followThrow(-1, normal, normal,
                QStringLiteral("Address %1 %2")
                    .arg(TextFormat::Zeros(*v, 4), normal ? QStringLiteral("Normal") : QStringLiteral("Route")),
                serial);
    emit changed();
    return true;
}

bool AccessoryModel::checkState()
{
    const bool ok = validateAddress();
    const int n = addressValue().value_or(0);
    if (clsItem *it = item()) {
        if (n != it->Speed()) {
            m_statesChanged = true;
            it->setSpeed(qint16(n));
        }
    }
    return ok;
}

void AccessoryModel::updateSensedTurnout(const QString &dirn)
{
    m_sensedNormal = dirn == QLatin1String("N");
    emit changed();
}

// ---- Options ---------------------------------------------------------------------------------------------------

void AccessoryModel::openOptions()
{
    if (m_programMode || m_optionsMode)
        return;
    m_editCodes = m_codes;
    for (int k = 0; k < 8; ++k)
        m_captionsAtOptions[std::size_t(k)] = m_labels[std::size_t(k)].trimmed();
    m_captionsChanged = false;
    m_optionsMode = true;
    emit changed();
}

void AccessoryModel::setUseBox(int k, bool on)
{
    if (!m_optionsMode || !exists(k))
        return;
    if (on)
        m_editCodes[std::size_t(k)] |= 1;
    else
        m_editCodes[std::size_t(k)] &= std::uint8_t(~1u);
    emit changed();
}

bool AccessoryModel::validateCaption(int k)
{
    QString &box = m_captionBoxes[std::size_t(k)];
    if (box.size() > kCaptionMax) {
        box.truncate(kCaptionMax);
        return false;
    }
    if (box.isEmpty())
        box = QStringLiteral("Output %1").arg(k + 1);
    if (box.trimmed() != m_captionsAtOptions[std::size_t(k)])
        m_captionsChanged = true;
    return true;
}

void AccessoryModel::acceptOptions()
{
    if (!m_optionsMode)
        return;
    if (m_editCodes != m_codes || m_captionsChanged)
        m_optionsChanged = true;
    m_codes = m_editCodes;
    for (int k = 0; k < 8; ++k) {
        m_labels[std::size_t(k)] = m_captionBoxes[std::size_t(k)].trimmed();
        if (!inUse(k))
            m_states &= std::uint8_t(~(1u << k));
    }
    m_optionsMode = false;
    emit changed();
}

void AccessoryModel::cancelOptions()
{
    m_optionsMode = false;
    emit changed();
}

// ---- Closing ---------------------------------------------------------------------------------------------------

void AccessoryModel::close(bool updateItem)
{
    if (!m_session)
        return;
    std::optional<int> replaced;
    if (updateItem && m_optionsChanged) {
        if (clsItem *it = item()) {
            clsItem copy = clsItem::itemCopy(*it);
            it->setDeleted(true);
            for (int k = 0; k < 8; ++k) {
                const QString caption = m_captionBoxes[std::size_t(k)]
                                            .trimmed()
                                            .left(kCaptionMax)
                                            .leftJustified(kCaptionMax, QLatin1Char(' '));
                copy.setFunctionName(k, caption + copy.FunctionName(k).mid(kCaptionMax));
                copy.setFunctionCode(k, m_codes[std::size_t(k)]);
            }
            copy.setFlagAt(2, u'E');
            replaced = m_itemIndex;
            m_itemIndex = m_host.appendItem(copy);
            m_host.refreshItemList();
            m_host.markListEdited();
        }
    }
    if (m_statesChanged)
        m_host.markAccessoryStatusChanged();
    if (m_state.items().bListChanged)
        m_host.showListChangedMark();
    // A closed panel watches nothing.
    setWatch(0);
    m_session->end(m_host, m_itemIndex, replaced);
    m_session.reset();
    m_host.refreshItemList();
    m_host.setOperateLock();
}

QString AccessoryModel::updateTitle(const QString &windowCaption)
{
    QString n = windowCaption.mid(6);
    const int dash = int(n.indexOf(QStringLiteral(" - ")));
    if (dash >= 0)
        n = n.left(dash);
    return QStringLiteral("Item #") + n + QStringLiteral(" - Settings Changed");
}
