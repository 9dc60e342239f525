#include "operate/LocoTrackModel.h"

#include "core/MorvaneState.h"
#include "core/clsItem.h"
#include "operate/OperateHost.h"
#include "core/TextFormat.h"

namespace {

constexpr std::int16_t kOnMimic = 0x1000;
constexpr int kAddressMask = 0x3FFF;
constexpr std::int16_t kFacingWest = 0x100;
constexpr int kLastBlock = 2047;


} // namespace

LocoTrackModel::LocoTrackModel(OperateHost &host, MorvaneState &state) : m_host(host), m_state(state) {}

void LocoTrackModel::load()
{
    if (!m_state.items().bItemListLoaded || m_state.items().iShownItems == 0 || m_state.items().iCurRow == 0)
        return;
    if (m_state.items().iShownItems < m_state.items().iCurRow)
        m_host.clampCurrentRow();
    bool ok = false;
    const int index = m_state.items().sCurItemKey.mid(1).toInt(&ok) - 1;
    const clsItem *it = ok ? m_host.item(index) : nullptr;
    if (!it)
        return;
    m_itemIndex = index;
    int address = 0;
    if (it->ItemType() != clsItem::TypeLoco) {
        m_addressLabel = QStringLiteral("Consist Address");
        address = it->MainCV(18);
    } else {
        m_addressLabel = QStringLiteral("Loco Address");
        address = (it->MainCV(28) & 0x20) ? (it->MainCV(16) & 0x3F) * 256 + it->MainCV(17) : it->MainCV(0);
    }
    m_addressText = TextFormat::Zeros(address, 4);
    m_description = it->Description();
    for (int b = 0; b <= kLastBlock; ++b) {
        const auto &occ = m_state.tracking().BlockOccupancy[std::size_t(b)];
        if ((occ[0] & kAddressMask) == address) {
            m_currentBlock = b;
            m_west = occ[1] & kFacingWest;
            break;
        }
    }
}

QString LocoTrackModel::currentBlockText() const { return TextFormat::Zeros(m_currentBlock, 4); }

void LocoTrackModel::blockFocus()
{
    if (m_blockText == QLatin1String("1-2047"))
        m_blockText = QStringLiteral("0001");
}

bool LocoTrackModel::blockCharAllowed(QChar c)
{
    return c.unicode() < 32 || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

std::optional<int> LocoTrackModel::blockValue() const
{
    if (m_blockText.isEmpty())
        return 0;
    bool ok = false;
    const int v = m_blockText.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<int> LocoTrackModel::addressValue() const
{
    bool ok = false;
    const int v = m_addressText.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<LocoTrackModel::Message> LocoTrackModel::checkBlockText(bool validating)
{
    if (m_blockText.size() > 4)
        m_blockText = m_blockText.right(4);
    const auto v = blockValue();
    if (!v || *v > kLastBlock) {
        m_blockText = QStringLiteral("0001");
        if (!v)
            m_blockName.clear();
        return Message{kBlockRange, kEntryError};
    }
    if (*v == 0) {
        m_blockText = QStringLiteral("0001");
        m_blockName.clear();
        return std::nullopt;
    }
    if (validating)
        m_blockText = TextFormat::Zeros(*v, 4);
    const QString &name = m_state.blocks().BlockNames[std::size_t(*v)];
    if (!name.isEmpty())
        m_blockName = name;
    else if (!validating)
        m_blockName.clear();
    return std::nullopt;
}

std::optional<LocoTrackModel::Message> LocoTrackModel::blockKeyUp() { return checkBlockText(false); }

std::optional<LocoTrackModel::Message> LocoTrackModel::validateBlock() { return checkBlockText(true); }

std::optional<LocoTrackModel::Message> LocoTrackModel::trackRefusal() const
{
    const auto b = blockValue();
    if (!b || *b < 1 || *b > kLastBlock)
        return Message{kBlockRange, kEntryError};
    const auto a = addressValue();
    if (!a || *a < 1 || *a > kAddressMask)
        return Message{QStringLiteral(" Loco/Consist Address must be a number between 1 and 16383    "), kEntryError};
    if (!(m_state.blocks().BlockTable[std::size_t(*b)] & kOnMimic))
        return Message{QStringLiteral(" Block ") + QString::number(*b) +
                           QStringLiteral(" does not exist in loaded Mimic Set !   "),
                       QStringLiteral("Warning - Non-Existent Block")};
    return std::nullopt;
}

std::optional<LocoTrackModel::Message> LocoTrackModel::replaceQuestion() const
{
    const int b = blockValue().value_or(0);
    const int occupant = m_state.tracking().BlockOccupancy[std::size_t(b)][0] & kAddressMask;
    if (occupant == 0)
        return std::nullopt;
    return Message{QStringLiteral(" Block ") + QString::number(b) +
                       QStringLiteral(" is already set as occupied by Loco/Consist ") + TextFormat::Zeros(occupant, 4) +
                       QStringLiteral("   \r\n\r\n Do you wish to replace this Item with Loco/Consist ") +
                       m_addressText + QStringLiteral(" ?   "),
                   QStringLiteral("Warning - Occupied Block")};
}

LocoTrackModel::Message LocoTrackModel::confirmQuestion() const
{
    return Message{QStringLiteral(" Set Loco/Consist ") + m_addressText + QStringLiteral(" in Block ") + m_blockText +
                       QStringLiteral(" facing ") + (m_west ? QStringLiteral("West") : QStringLiteral("East")) +
                       QStringLiteral(" ?   "),
                   QStringLiteral("Confirm Block Occupancy and Tracking")};
}

void LocoTrackModel::track()
{
    const auto b = blockValue();
    const auto a = addressValue();
    if (!b || !a || trackRefusal())
        return;
    if (m_currentBlock != 0)
        m_state.trackingOwned().BlockOccupancy[std::size_t(m_currentBlock)] = {0, 0, 0};
    m_state.trackingOwned().BlockOccupancy[std::size_t(*b)] = {std::int16_t(*a), m_west ? kFacingWest : std::int16_t(0),
                                                               std::int16_t(m_itemIndex)};
    if (clsItem *it = m_host.item(m_itemIndex)) {
        it->setOptionValue(4, qint16(*b));
        it->setOptionValue(5, 0);
        it->setFunctionFlag(0, true);
        it->setFunctionFlag(1, m_west);
    }
    m_currentBlock = *b;
    m_host.markLocoTrackChanged();
}

LocoTrackModel::Message LocoTrackModel::stopQuestion() const
{
    return Message{QStringLiteral(" Remove Loco/Consist ") + m_addressText + QStringLiteral(" in Block ") +
                       currentBlockText() + QStringLiteral(" from Tracking ?   "),
                   QStringLiteral("Confirm Stop Tracking")};
}

void LocoTrackModel::stopTracking()
{
    if (m_currentBlock == 0)
        return;
    m_state.trackingOwned().BlockOccupancy[std::size_t(m_currentBlock)] = {0, 0, 0};
    if (clsItem *it = m_host.item(m_itemIndex)) {
        it->setOptionValue(4, 0);
        it->setOptionValue(5, 0);
        it->setFunctionFlag(0, false);
        it->setFunctionFlag(1, false);
    }
    m_currentBlock = 0;
    m_west = false;
    m_host.markLocoTrackChanged();
}
