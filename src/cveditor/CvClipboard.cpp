#include "cveditor/CvClipboard.h"

void CvClipboard::copyFrom(const clsItem &item)
{
    for (int i = 0; i < 256; ++i) {
        byCopyMainCVs[size_t(i)] = item.MainCV(i);
        byCopyExtdCVs[size_t(i)] = item.ExtCV(i);
    }
    for (int i = 0; i < 128; ++i) {
        byCopyExtdCVs[size_t(256 + i)] = item.HiddenCV(i);
        byCopyExtdCVs[size_t(384 + i)] = item.SusiCV(i);
    }
    bCVsCopied = true;
    const int n = std::min<int>(4, item.IndexPages());
    if (n == 0)
        return;
    for (int p = 1; p <= n; ++p)
        for (int i = 0; i < 256; ++i)
            byCopyIndxCVs[size_t(256 * (p - 1) + i)] = item.IndexCV(p, i);
    bIndxCVsCopied = true;
}

bool CvClipboard::pasteMain(clsItem &item) const
{
    if (!bCVsCopied)
        return false;
    for (int i = 0; i < 256; ++i)
        item.setMainCV(i, byCopyMainCVs[size_t(i)]);
    return true;
}

bool CvClipboard::isLinkSlot(int slot)
{
    return (slot >= 24 && slot < 32) || (slot >= 48 && slot < 56) || (slot >= 64 && slot < 72);
}

bool CvClipboard::pasteExtended(clsItem &item) const
{
    if (!bCVsCopied)
        return false;
    for (int i = 0; i < 256; ++i)
        item.setExtCV(i, byCopyExtdCVs[size_t(i)]);
    for (int i = 0; i < 128; ++i) {
        if (!isLinkSlot(i))
            item.setHiddenCV(i, byCopyExtdCVs[size_t(256 + i)]);
        item.setSusiCV(i, byCopyExtdCVs[size_t(384 + i)]);
    }
    return true;
}

bool CvClipboard::pasteIndexed(clsItem &item) const
{
    if (!bIndxCVsCopied)
        return false;
    const int n = std::min<int>(4, item.IndexPages());
    for (int p = 1; p <= n; ++p)
        for (int i = 0; i < 256; ++i)
            item.setIndexCV(p, i, byCopyIndxCVs[size_t(256 * (p - 1) + i)]);
    return true;
}
