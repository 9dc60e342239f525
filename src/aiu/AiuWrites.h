// The change another module makes to the AIU allocation's tables, by name: the link's AIU report records the
// state letter of each input it applies. Everything else of the allocation only the allocation writes.
#pragma once

#include <QChar>

class MorvaneState;

class AiuWrites
{
public:
    explicit AiuWrites(MorvaneState &state) : m_ms(state) {}

    // AIUInputStates of AIU 0-63, input 0-13: "E"/"O" for a block input, "N"/"R" for a turnout input.
    void setInputState(int aiu, int input, QChar state);

private:
    MorvaneState &m_ms;
};
