// The AIU report's tables in the shared state object, and each AIU's record in the cab list (AIUs and cabs share
// the cab-bus numbers). The input states, blocks and turnouts belong to the AIU allocation, the mimic panel and
// the item list: a report changes them through their named writers. The accessory items live elsewhere; they are
// reached through the hooks, and without hooks a report changes only the tables and the records.
#pragma once

#include "link/AiuLayout.h"

#include <functional>

class MorvaneState;

class StateAiuLayout : public AiuLayout
{
public:
    explicit StateAiuLayout(MorvaneState &state) : m_ms(state) {}

    struct ItemHooks {
        std::function<bool(int)> exists;
        std::function<quint8(int)> functionsLow;
        std::function<void(int, quint8)> setFunctionsLow;
        std::function<QString(int)> outputsText;
        std::function<void(int, const QString &)> setOutputsText;
        std::function<void()> statusChanged; // bAcsyStatusChanged: the exit path offers to save the list
    };
    void setItemHooks(ItemHooks hooks) { m_items = std::move(hooks); }

    quint16 allocation(int aiu, int input) const override;
    void setInputState(int aiu, int input, QChar state) override;
    quint16 blockWord(int block) const override;
    void setBlockWord(int block, quint16 value) override;
    quint16 turnoutWord(int turnout, int word) const override;
    void setTurnoutWord(int turnout, int word, quint16 value) override;
    void setTurnoutNormal(int turnout, bool normal) override;
    QString aiuRecord(int aiu) const override;
    void setAiuRecord(int aiu, const QString &text) override;
    bool itemExists(int index) const override;
    quint8 itemFunctionsLow(int index) const override;
    void setItemFunctionsLow(int index, quint8 value) override;
    QString itemOutputsText(int index) const override;
    void setItemOutputsText(int index, const QString &text) override;
    void markAccessoryStatusChanged() override;

private:
    MorvaneState &m_ms;
    ItemHooks m_items;
};
