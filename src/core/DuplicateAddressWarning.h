// The warning that an accessory address is used by more than one item of the list: one text, shown at the end
// of start-up and after the list has been refreshed.
#pragma once

#include <QString>

namespace DuplicateAddressWarning {

inline QString title() { return QStringLiteral("Warning - Duplicate Accessory Addresses"); }

inline QString text()
{
    return QStringLiteral("One or more Accessory (Turnout) Addresses have been    \r\n"
                          "assigned to more than one Item in the loaded Item List     \r\n"
                          "\r\n"
                          "You are recommended to remove the Item(s) containing     \r\n"
                          "such duplicate Accessory Addresses from the Item List   ");
}

} // namespace DuplicateAddressWarning
