// The search of the Find dialog: from the selected row down or up through the rows shown, in the
// descriptions and/or the two address columns, letter case ignored; the row found becomes current.
#pragma once

#include <QString>

class ItemListController;

class ItemFinder
{
public:
    explicit ItemFinder(ItemListController &list) : m_list(list) {}

    // A fresh dialog: starts at the selected row, searching down, nothing found yet.
    void start();
    // One search (Find, then Next). Returns whether a row was found.
    bool findNext();

    bool canSearch() const { return searchDescriptions || searchAddresses; }
    // The caption of the search button and of the closing button after the last search.
    QString goCaption() const { return m_searched ? QStringLiteral("Next") : QStringLiteral("Find"); }
    bool goEnabled() const { return m_goEnabled; }
    QString quitCaption() const { return m_quitCaption; }
    // A change of the text, a field box or the direction makes searching possible again.
    void settingsChanged();

    QString text;
    bool searchDescriptions = true;
    bool searchAddresses = true;
    bool bSearchDown = true;

    int iFindRow = 0;
    bool bFindFound = false;
    bool bFindAtEnd = false;

private:
    bool matches(int row) const;

    ItemListController &m_list;
    bool m_searched = false;
    bool m_goEnabled = true;
    QString m_quitCaption = QStringLiteral("Cancel");
};
