// The main window's menus and toolbar as the core's logic switches them: menu items by their names
// ("mnuFileNew", "mnuEdit", "mnuFileMRU3") and toolbar buttons by their keys ("New", "AIUAlloc").
#pragma once

#include <QString>

class MainMenus
{
public:
    virtual ~MainMenus() = default;
    virtual void setItemEnabled(const QString &name, bool enabled) = 0;
    virtual bool itemEnabled(const QString &name) const = 0;
    virtual void setItemVisible(const QString &name, bool visible) = 0;
    virtual void setItemChecked(const QString &name, bool checked) = 0;
    virtual void setItemCaption(const QString &name, const QString &caption) = 0;
    virtual void setButtonEnabled(const QString &key, bool enabled) = 0;
    // Gives a toolbar button the picture of that key ("NoAIUAlloc").
    virtual void setButtonImage(const QString &key, const QString &pictureKey) = 0;
    virtual bool buttonEnabled(const QString &key) const = 0;
    // Enables or disables the toolbar entries at positions first..last (counted from 1, separators included).
    virtual void setButtonRangeEnabled(int first, int last, bool enabled) = 0;
};
