#include "items/ItemFinder.h"

#include "items/ItemListController.h"

void ItemFinder::start()
{
    iFindRow = m_list.selectedRow();
    bFindFound = false;
    bFindAtEnd = false;
    bSearchDown = true;
    m_searched = false;
    m_goEnabled = canSearch();
    m_quitCaption = QStringLiteral("Cancel");
}

void ItemFinder::settingsChanged()
{
    m_goEnabled = canSearch();
    m_quitCaption = canSearch() ? QStringLiteral("Close") : QStringLiteral("Finish");
}

bool ItemFinder::matches(int row) const
{
    const auto has = [&](int column) { return m_list.rowText(row, column).contains(text, Qt::CaseInsensitive); };
    return (searchDescriptions && has(ItemFormat::Description)) ||
           (searchAddresses && (has(ItemFormat::PrAddr) || has(ItemFormat::ExAddr)));
}

bool ItemFinder::findNext()
{
    const int shown = m_list.shownRows();
    m_searched = true;
    if (!canSearch() || shown == 0) {
        m_goEnabled = false;
        m_quitCaption = QStringLiteral("Finish");
        return false;
    }
    const int s = m_list.selectedRow();
    if (s != iFindRow)
        bFindFound = false;
    iFindRow = s;
    if (bFindFound) {
        if (bSearchDown) {
            if (s != shown)
                iFindRow = s + 1;
        } else if (iFindRow != 1) {
            iFindRow = iFindRow - 1;
        }
    }
    // Without a selected row the search starts at the end it moves away from.
    if (iFindRow < 1)
        iFindRow = bSearchDown ? 1 : shown;
    bFindFound = false;
    bFindAtEnd = false;

    const int last = bSearchDown ? shown : 1;
    const int step = bSearchDown ? 1 : -1;
    int found = 0;
    for (int r = iFindRow; bSearchDown ? r <= shown : r >= 1; r += step) {
        if (r == last)
            bFindAtEnd = true;
        if (matches(r)) {
            found = r;
            break;
        }
    }
    if (found) {
        bFindFound = true;
        iFindRow = found;
        m_list.selectOnlyRow(found);
        m_list.setCurrentRow(found);
        emit m_list.scrollToRow(found);
    }
    m_goEnabled = found && !bFindAtEnd;
    m_quitCaption = m_goEnabled ? QStringLiteral("Close") : QStringLiteral("Finish");
    return found != 0;
}
