// The demonstration item list that start-up copies into the item-list folder: a few locomotives, a
// two-unit consist and accessory decoders. The shipped file is written from these items by the list's
// own writer; a test keeps the two in step.
#pragma once

#include "core/clsItem.h"

#include <vector>

class DemoItemList
{
public:
    static constexpr char FileName[] = "MV-Tutorial-Demo-44.itl";
    static std::vector<clsItem> items();
};
