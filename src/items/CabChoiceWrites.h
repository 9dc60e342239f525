// The change the cab windows make to the item list's flags, by name: the cab address last chosen, which the
// cab status window and the cab allocation window both open on.
#pragma once

class MorvaneState;

class CabChoiceWrites
{
public:
    explicit CabChoiceWrites(MorvaneState &state) : m_ms(state) {}

    void setLastCabAlloc(int cab);

private:
    MorvaneState &m_ms;
};
