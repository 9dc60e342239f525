#include "items/AccessoryOutputs.h"

AccessoryOutputs AccessoryOutputs::of(const clsItem &item)
{
    AccessoryOutputs o;
    o.perOutput = AccessoryOutputs::hiddenCv(item, 113) != 0 || AccessoryOutputs::hiddenCv(item, 124) != 0;
    o.decoderAddress = (item.MainCV(8) & 7) * 64 + (item.MainCV(0) & 63);
    o.count = o.perOutput ? qMin<int>(AccessoryOutputs::hiddenCv(item, 114), MaxOutputs) : 4;
    for (int n = 0; n < MaxOutputs; ++n) {
        o.address[size_t(n)] =
            o.perOutput ? (AccessoryOutputs::hiddenCv(item, 9 + n) & 7) * 256 + AccessoryOutputs::hiddenCv(item, 1 + n) : 4 * o.decoderAddress - 3 + n;
    }
    return o;
}

int AccessoryOutputs::shownOutputAddress(const clsItem &item)
{
    const AccessoryOutputs o = of(item);
    const int k = AccessoryOutputs::hiddenCv(item, 115);
    if (o.perOutput && k < MaxOutputs && (AccessoryOutputs::hiddenCv(item, 1 + k) != 0 || (AccessoryOutputs::hiddenCv(item, 9 + k) & 7) != 0))
        return o.address[size_t(k)];
    return 4 * o.decoderAddress - 3;
}
