#include "core/state/AiuWrites.h"

#include "core/MorvaneState.h"

#include <algorithm>

void AiuWrites::setInputState(int aiu, int input, QChar state)
{
    if (aiu >= 0 && aiu < 64 && input >= 0 && input < 14)
        m_ms.aiuOwned().AIUInputStates[size_t(aiu)][size_t(input)] = QString(state);
}

void AiuWrites::clearInputs(int aiu)
{
    if (aiu < 0 || aiu >= 64)
        return;
    auto &inputs = m_ms.aiuOwned().AIUInputs[size_t(aiu)];
    if (std::all_of(inputs.begin(), inputs.end(), [](auto w) { return w == 0; }))
        return;
    inputs.fill(0);
    // The allocation now differs from its file: the exit path offers to save it.
    m_ms.aiuOwned().bAIUAllocChanged = true;
}
