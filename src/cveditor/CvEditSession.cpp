#include "cveditor/CvEditSession.h"

#include "cveditor/CvCatalogue.h"
#include "items/ItemListState.h"

namespace {

QString outputRecord(int k)
{
    return QStringLiteral("Output %1").arg(k + 1).leftJustified(24, u' ') +
           QStringLiteral("Not Linked").leftJustified(24, u' ');
}

} // namespace

std::optional<CvEditSession> CvEditSession::load(const std::vector<clsItem> &list, const QString &key)
{
    const int index = ItemListState::indexOfKey(key);
    if (index < 0 || index >= int(list.size()))
        return std::nullopt;
    CvEditSession s;
    s.ItemIndex = index;
    s.EditItem = clsItem::itemCopy(list[size_t(index)]);
    clsItem &e = s.EditItem;
    // A consist with no member is not active in the command station.
    if (e.ItemType() == clsItem::TypeConsist) {
        int sum = 0;
        for (int cv = 50; cv <= 61; ++cv)
            sum += e.MainCV(cv - 1);
        if (sum == 0)
            e.setMainCV(62, 0);
    }
    // Accessory output records are 48 characters: a short one is laid over the default record.
    if (e.ItemType() == clsItem::TypeAccessory) {
        for (int n = 0; n < 8; ++n) {
            const QString old = e.FunctionName(n);
            if (old.size() < 48) {
                e.setFunctionName(n, old + outputRecord(n).mid(old.size()));
                s.markEdited(false);
            }
        }
    }
    // Makers whose decoders need index pages get them.
    const QChar p = e.profile();
    const int pages = e.IndexPages();
    int wanted = pages;
    if (p == u'1' && pages != 3)
        wanted = 3;
    else if (p == u'3' && pages != 4 && pages != 0)
        wanted = 4;
    else if (p == u'6' && pages != 4)
        wanted = 4;
    if (wanted != pages) {
        e.setIndexPages(qint16(wanted));
        s.markEdited(false);
    }
    s.captureTrackAddress();
    return s;
}

void CvEditSession::captureTrackAddress()
{
    trackAddress = ProgramCommands::LocoTrackAddress();
    if (!isAccessory()) {
        trackAddress.cv1 = EditItem.MainCV(0);
        trackAddress.cv17 = EditItem.MainCV(16);
        trackAddress.cv18 = EditItem.MainCV(17);
    }
    trackAddress.cv29 = EditItem.MainCV(28);
}

void CvEditSession::noteDecoderCV(int cv, quint8 value)
{
    if (isAccessory())
        return;
    switch (cv) {
    case 1:
        trackAddress.cv1 = value;
        break;
    case 17:
        trackAddress.cv17 = value;
        break;
    case 18:
        trackAddress.cv18 = value;
        break;
    case 29:
        trackAddress.cv29 = value;
        break;
    default:
        break;
    }
}

int CvEditSession::initialDescList() const
{
    static const struct {
        char16_t profile;
        int list;
    } table[] = {{u'1', 6},  {u'2', 5},  {u'3', 11}, {u'4', 8},  {u'5', 10}, {u'6', 18}, {u'7', 28},
                 {u'8', 30}, {u'9', 32}, {u':', 34}, {u';', 46}, {u'L', 52}, {u'Q', 51}};
    const QChar p = profile();
    if (p == u'0')
        return isAccessory() ? 1 : 0;
    for (const auto &t : table) {
        if (p == t.profile)
            return t.list;
    }
    return 0;
}

int CvEditSession::descListFor(int grid, bool susiSound) const
{
    const int list = CvCatalogue::descListFor(profile(), grid, isAccessory(), susiSound);
    if (list >= 0)
        return list;
    return grid % 2 == 0 && grid < 2 ? 0 : 4;
}

void CvEditSession::markEdited(bool cvChange)
{
    bCVsChanged = true;
    EditItem.setFlagAt(2, u'E');
    if (cvChange)
        EditItem.setFlagAt(3, u'P');
}

void CvEditSession::setDescription(const QString &text)
{
    if (text.left(clsItem::DescriptionMax) == EditItem.Description())
        return;
    EditItem.setDescription(text);
    markEdited(false);
}

bool CvEditSession::setCV(int grid, int k, quint8 value, bool showAcsyCVs)
{
    if (CvGrids::value(EditItem, grid, k, showAcsyCVs) == value)
        return false;
    CvGrids::setValue(EditItem, grid, k, value, showAcsyCVs);
    grids.markChanged(grid, k);
    markEdited(true);
    return true;
}

bool CvEditSession::setMainCV(int cv, quint8 value)
{
    return setCV(cv <= 128 ? 0 : 1, cv <= 128 ? cv : cv - 128, value, false);
}

void CvEditSession::normaliseDecoderKind()
{
    const quint8 cv29 = EditItem.MainCV(28);
    if (!isAccessory())
        EditItem.setMainCV(28, quint8(cv29 & 0x7F));
    else if (EditItem.profile() != u'M') // a manual accessory keeps the CV 29 it was given
        EditItem.setMainCV(28, quint8(cv29 | 0x80));
}

void CvEditSession::changeToLoco()
{
    if (EditItem.ItemType() == clsItem::TypeLoco)
        return;
    EditItem.setItemType(clsItem::TypeLoco);
    EditItem.setDescription(QStringLiteral("Blank Locomotive #%1").arg(ItemIndex + 1));
    setMainCV(1, 3);
    setMainCV(18, 3);
    setMainCV(17, 192);
    EditItem.setSpeedSteps(28);
    setMainCV(29, 2);
    markEdited(true);
}

std::optional<QString> CvEditSession::changeToConsist(const QString &cnstStatus)
{
    if (isConsist())
        return std::nullopt;
    // Consist address 0 is no consist: the highest free address from 127 down to 1.
    int address = 0;
    for (int a = std::min<int>(127, int(cnstStatus.size()) - 1); a >= 1; --a) {
        if (cnstStatus.at(a).toUpper() == u'N') {
            address = a;
            break;
        }
    }
    if (address == 0)
        return QStringLiteral(
            "Every consist address from 1 to 127 is in use:\nfree one before making this item a consist.");
    EditItem.setItemType(clsItem::TypeConsist);
    EditItem.setDescription(QStringLiteral("Blank Consist #%1").arg(ItemIndex + 1));
    setMainCV(19, quint8(address));
    sCnAddrStatus = QStringLiteral("A");
    bBlankConsist = true;
    markEdited(true);
    return std::nullopt;
}

void CvEditSession::changeToAccessory()
{
    if (isAccessory())
        return;
    EditItem.setItemType(clsItem::TypeAccessory);
    EditItem.setDescription(QStringLiteral("Blank Accessory #%1").arg(ItemIndex + 1));
    for (int k = 0; k < 8; ++k) {
        EditItem.setFunctionName(k, outputRecord(k));
        EditItem.setFunctionCode(k, 1);
    }
    EditItem.setFunctionsLow(0);
    EditItem.setFunctionsHigh(0);
    EditItem.setFlagAt(8, u'Y');
    setMainCV(1, 1);
    setMainCV(9, 0);
    setMainCV(29, quint8(EditItem.MainCV(28) | 0x80));
    EditItem.setHiddenCV(113, 0);
    EditItem.setHiddenCV(56, 15);
    EditItem.setHiddenCV(72, 125);
    markEdited(true);
}

int CvEditSession::accessoryAddress() const
{
    const int a = EditItem.MainCV(0) & 0x3F;
    const int b = EditItem.MainCV(8) & 7;
    if (EditItem.MainCV(28) & 0x40)
        return std::max(0, 4 * a + 256 * b - 3);
    return 64 * b + a;
}

CvEditSession::Commit CvEditSession::commit(std::vector<clsItem> &list, bool activated)
{
    Commit c;
    if (ItemIndex >= int(list.size()) || list[size_t(ItemIndex)].Deleted()) {
        c.error = QStringLiteral("This item was changed in the item list after this editor opened it\n"
                                 "(by another editor or a list command).\n\n"
                                 "Close this editor and open the item again to edit its current data.");
        return c;
    }
    clsItem added = clsItem::itemCopy(EditItem);
    if (activated) {
        added.setFlagAt(3, u'_');
        added.setFlagAt(9, u'V');
    } else {
        added.setFlagAt(9, u'_');
    }
    added.setDeleted(false);
    list[size_t(ItemIndex)].setDeleted(true);
    list.push_back(std::move(added));
    c.ok = true;
    c.newIndex = int(list.size()) - 1;
    bCVsChanged = false;
    return c;
}
