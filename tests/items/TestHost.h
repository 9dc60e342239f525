// A host for the item-list commands that records what they show and answers from scripts.
#pragma once

#include "items/ItemListHost.h"

#include <QHash>
#include <QStringList>

#include <deque>
#include <functional>

class TestHost : public ItemListHost
{
public:
    struct Box {
        QString text;
        Msg::Style buttons;
        QString title;
    };
    std::vector<Box> boxes;
    std::deque<Msg::Answer> answers; // for MsgBoxCentre; OK when empty
    std::deque<QString> openNames; // for the open dialog; cancelled when empty
    std::deque<QString> saveNames; // for the save dialog; cancelled when empty
    QStringList dialogTitles;
    QString lastProposed;
    std::function<void()> whileSaveDialogOpen; // run while the save dialog is up
    QHash<int, QString> panels;
    int waits = 0;
    int giveBacks = 0;
    std::vector<clsItem::WindowRequest> opened;
    bool cvEditorBuilt = true; // false: a CV editor request opens nothing

    Msg::Answer MsgBoxCentre(const QString &text, Msg::Style buttons, const QString &title) override
    {
        boxes.push_back({text, buttons, title});
        if (answers.empty())
            return Msg::OK;
        const Msg::Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    QString openFileName(const QString &title, const QString &, const QString &) override
    {
        dialogTitles << title;
        if (openNames.empty())
            return QString();
        const QString n = openNames.front();
        openNames.pop_front();
        return n;
    }
    QString saveFileName(const QString &title, const QString &proposed, const QString &) override
    {
        dialogTitles << title;
        lastProposed = proposed;
        if (whileSaveDialogOpen)
            whileSaveDialogOpen();
        if (saveNames.empty())
            return QString();
        const QString n = saveNames.front();
        saveNames.pop_front();
        return n;
    }
    void waitForExclusiveAccess() override { ++waits; }
    void giveBackAccess() override { ++giveBacks; }
    void setStatusPanel(int panel, const QString &text) override { panels[panel] = text; }
    QString statusPanel(int panel) const override { return panels.value(panel); }
    bool openItemWindow(const clsItem::WindowRequest &r) override
    {
        opened.push_back(r);
        return r.window != clsItem::ItemWindow::ConfigVars || cvEditorBuilt;
    }

    QStringList titles() const
    {
        QStringList t;
        for (const auto &b : boxes)
            t << b.title;
        return t;
    }
};
