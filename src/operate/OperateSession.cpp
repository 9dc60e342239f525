#include "operate/OperateSession.h"

#include "core/clsItem.h"
#include "operate/OperateHost.h"

namespace {

void freeItem(clsItem *item)
{
    if (!item)
        return;
    item->setController(0);
    item->setFlagAt(1, u'_');
}

} // namespace

std::optional<OperateSession> OperateSession::begin(OperateHost &host, int itemIndex)
{
    clsItem *item = host.item(itemIndex);
    if (!item)
        return std::nullopt;
    const int slot = host.takeOperateSlot();
    if (slot < 1)
        return std::nullopt;
    item->setController(qint16(slot + kControllerBase));
    item->setFlagAt(1, u'A');
    return OperateSession(slot);
}

std::optional<OperateSession> OperateSession::beginForRow(OperateHost &host, const QString &rowKey, int &itemIndex)
{
    bool ok = false;
    const int index = rowKey.mid(1).toInt(&ok) - 1;
    if (!ok || index < 0)
        return std::nullopt;
    std::optional<OperateSession> session = begin(host, index);
    if (session)
        itemIndex = index;
    return session;
}

void OperateSession::end(OperateHost &host, int finalIndex, std::optional<int> replacedIndex)
{
    if (m_ended)
        return;
    m_ended = true;
    // The slot is the one this panel took, whatever the item's controller says by now.
    host.releaseOperateSlot(m_slot);
    freeItem(host.item(finalIndex));
    if (replacedIndex && *replacedIndex != finalIndex)
        freeItem(host.item(*replacedIndex));
}
