/*
 * Bounds-checked writes into the shared AIU tables; an AIU outside 0-63 or an input outside 0-13
 * is ignored.
 */
#include "aiu/AiuWrites.h"

#include "core/MorvaneState.h"

void AiuWrites::setInputState(int aiu, int input, QChar state)
{
    if (aiu >= 0 && aiu < 64 && input >= 0 && input < 14)
        m_ms.aiuOwned().AIUInputStates[size_t(aiu)][size_t(input)] = QString(state);
}

void AiuWrites::clearInputs(int aiu)
{
    if (aiu >= 0 && aiu < 64)
        m_ms.aiuOwned().AIUInputs[size_t(aiu)].fill(0);
}
