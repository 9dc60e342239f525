// Runs a window check on every page the user can turn to: each tab of each shown tab bar (Tabs: a tab widget, or a
// bar of its own over the pages it switches) is brought forward in turn, and what a page adds is named by its tab.
#pragma once

#include <QCoreApplication>
#include <QStringList>
#include <QWidget>

template <class Tabs, class Check> QStringList onEveryPage(QWidget *window, Check check)
{
    QStringList found = check(window);
    for (Tabs *tabs : window->findChildren<Tabs *>()) {
        if (!tabs->isVisible())
            continue;
        const int was = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == was || !tabs->isTabEnabled(i) || !tabs->isTabVisible(i))
                continue;
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            for (const QString &f : check(window))
                if (!found.contains(f))
                    found << QStringLiteral("[%1] ").arg(tabs->tabText(i)) + f;
        }
        tabs->setCurrentIndex(was);
    }
    found.removeDuplicates();
    return found;
}
