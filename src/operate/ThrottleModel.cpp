// The throttle's opening and closing, the state the window draws, and the panel's keys.
#include "operate/ThrottleModel.h"

#include "core/clsItem.h"
#include "operate/OperateHost.h"
#include "operate/SpeedScale.h"

#include <Qt>

#include <algorithm>

namespace {

const QString kHeadlightLabel = QStringLiteral("FL - Headlight");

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
    : QObject(parent), m_host(host)
{
    endEmStopMarks();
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

// Without a command station a command goes nowhere: the panel does not move, so that it never shows what the
// station was not told.
bool ThrottleModel::inputAllowed() const { return m_session && m_host.linkConnected(); }

// ---- Keys --------------------------------------------------------------------------------------------------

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

QString ThrottleModel::updateTitle(const QString &windowCaption)
{
    QString n = windowCaption.mid(6);
    const int dash = int(n.indexOf(QStringLiteral(" - ")));
    if (dash >= 0)
        n = n.left(dash);
    return QStringLiteral("Item #") + n + QStringLiteral(" - Function/Speed Options Changed");
}
