// What the exit path needs of an open CV editor (tag "ConfigVars..."): whether it holds uncommitted edits, its
// caption, and the commit of its working copy. The CV editor implements it.
#pragma once

#include <QString>

class ConfigVarsControl
{
public:
    virtual ~ConfigVarsControl() = default;
    virtual bool bCVsChanged() const = 0;
    virtual QString caption() const = 0;
    // "Update Item": commits the edited item to the list.
    virtual void cmdUpdate_Click() = 0;
};
