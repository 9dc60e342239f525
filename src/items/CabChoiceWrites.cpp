#include "items/CabChoiceWrites.h"

#include "core/MorvaneState.h"

void CabChoiceWrites::setLastCabAlloc(int cab)
{
    if (cab >= 0 && cab < 64)
        m_ms.itemsOwned().iLastCabAlloc = cab;
}
