// What an AIU input report changes: the allocation and layout tables and the accessory items that own sensed
// turnouts. The state object implements it; tests use a small fake.
#pragma once

#include <QChar>
#include <QString>
#include <QtGlobal>

class AiuLayout
{
public:
    virtual ~AiuLayout() = default;

    virtual quint16 allocation(int aiu, int input) const = 0;        // AIUInputs
    virtual void setInputState(int aiu, int input, QChar state) = 0; // AIUInputStates
    virtual quint16 blockWord(int block) const = 0;                  // BlockTable
    // A report changes only a block's occupied flag (0x0800), and only the position bits of a turnout's word 0
    // or of its second leg's word 4; the other bits of `value` are those read.
    virtual void setBlockWord(int block, quint16 value) = 0;
    virtual quint16 turnoutWord(int turnout, int word) const = 0; // TurnoutTable
    virtual void setTurnoutWord(int turnout, int word, quint16 value) = 0;
    virtual void setTurnoutNormal(int turnout, bool normal) = 0; // TurnoutStates bit
    virtual QString aiuRecord(int aiu) const = 0;                // the AIU's cab record, Loco(1)
    virtual void setAiuRecord(int aiu, const QString &text) = 0;

    // Accessory items, by 0-based list index.
    virtual bool itemExists(int index) const = 0;
    virtual quint8 itemFunctionsLow(int index) const = 0;
    virtual void setItemFunctionsLow(int index, quint8 value) = 0;
    virtual QString itemOutputsText(int index) const = 0; // list column of the outputs, 8 characters
    virtual void setItemOutputsText(int index, const QString &text) = 0;
    virtual void markAccessoryStatusChanged() = 0;
};
