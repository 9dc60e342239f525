#include "link/StateAiuLayout.h"

#include "core/state/AiuWrites.h"
#include "core/MorvaneState.h"
#include "core/state/TurnoutWrites.h"
#include "core/state/BlockWrites.h"

namespace {
bool aiuOk(int a, int e) { return a >= 0 && a < 64 && e >= 0 && e < 14; }
bool turnoutOk(int n, int w) { return n >= 0 && n < MorvaneState::Turnouts && w >= 0 && w < 6; }
} // namespace

quint16 StateAiuLayout::allocation(int aiu, int input) const
{
    return aiuOk(aiu, input) ? static_cast<quint16>(m_ms.aiu().AIUInputs[size_t(aiu)][size_t(input)]) : 0;
}

void StateAiuLayout::setInputState(int aiu, int input, QChar state)
{
    if (aiuOk(aiu, input))
        AiuWrites(m_ms).setInputState(aiu, input, state);
}

quint16 StateAiuLayout::blockWord(int block) const
{
    return block >= 0 && block < MorvaneState::Turnouts ? static_cast<quint16>(m_ms.blocks().BlockTable[size_t(block)])
                                                        : 0;
}

void StateAiuLayout::setBlockWord(int block, quint16 value)
{
    // A report changes the occupied flag alone.
    if (block >= 0 && block < MorvaneState::Turnouts)
        BlockWrites(m_ms).setOccupied(block, value & BlockWrites::Occupied);
}

quint16 StateAiuLayout::turnoutWord(int turnout, int word) const
{
    return turnoutOk(turnout, word) ? static_cast<quint16>(m_ms.turnouts().TurnoutTable[size_t(turnout)][size_t(word)])
                                    : 0;
}

void StateAiuLayout::setTurnoutWord(int turnout, int word, quint16 value)
{
    // A report changes the position bits alone: those of word 0, or of word 4 for a second leg.
    if (!turnoutOk(turnout, word))
        return;
    if (word == 0)
        TurnoutWrites(m_ms).setPosition(turnout, value);
    else if (word == 4)
        TurnoutWrites(m_ms).setSecondLegPosition(turnout, value);
}

void StateAiuLayout::setTurnoutNormal(int turnout, bool normal)
{
    if (turnout >= 1 && turnout < MorvaneState::Turnouts)
        TurnoutWrites(m_ms).setStateBit(turnout, normal);
}

QString StateAiuLayout::aiuRecord(int aiu) const
{
    if (aiu < 0 || aiu >= int(m_ms.cabs().CabList.size()))
        return QString(36, QLatin1Char('0'));
    return m_ms.cabs().CabList[size_t(aiu)].Loco(1);
}

void StateAiuLayout::setAiuRecord(int aiu, const QString &text)
{
    if (aiu >= 0 && aiu < int(m_ms.cabs().CabList.size()))
        m_ms.cabsOwned().CabList[size_t(aiu)].setLoco(1, text);
}

bool StateAiuLayout::itemExists(int index) const { return m_items.exists && m_items.exists(index); }
quint8 StateAiuLayout::itemFunctionsLow(int index) const
{
    return m_items.functionsLow ? m_items.functionsLow(index) : 0;
}
void StateAiuLayout::setItemFunctionsLow(int index, quint8 value)
{
    if (m_items.setFunctionsLow)
        m_items.setFunctionsLow(index, value);
}
QString StateAiuLayout::itemOutputsText(int index) const
{
    return m_items.outputsText ? m_items.outputsText(index) : QStringLiteral("________");
}
void StateAiuLayout::setItemOutputsText(int index, const QString &text)
{
    if (m_items.setOutputsText)
        m_items.setOutputsText(index, text);
}
void StateAiuLayout::markAccessoryStatusChanged()
{
    if (m_items.statusChanged)
        m_items.statusChanged();
}
