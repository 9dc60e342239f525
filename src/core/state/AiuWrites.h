// The changes another module makes to the AIU allocation's tables, by name: the link's AIU report and the cab
// status window record the state letter of each input they show; the cab status window frees an AIU's inputs.
// Everything else of the allocation only the allocation writes.
#pragma once

#include <QChar>

class MorvaneState;

class AiuWrites
{
public:
    explicit AiuWrites(MorvaneState &state) : m_ms(state) {}

    // AIUInputStates of AIU 0-63, input 0-13: "E"/"O" for a block input, "N"/"R" for a turnout input.
    void setInputState(int aiu, int input, QChar state);
    // The hand-held cab status window lets every input of an AIU go: its 14 entries in AIUInputs become 0 and the
    // allocation is marked changed.
    void clearInputs(int aiu);

private:
    MorvaneState &m_ms;
};
