// Which of the CV editor window's controls are offered: the page tabs with their captions, the buttons under
// the pages, the grid, the identity fields and the item-type options. One table per item type (locomotive,
// multiple, consist, accessory with its Light-It, manual and program-on-main kinds, blank item), read from the
// working copy and the window's state; the window applies the result and no other code enables these controls.
#pragma once

#include <QChar>
#include <QString>

#include <array>

class CvEditorRules
{
public:
    static constexpr int TabCount = 6;

    // What the rules look at.
    struct State {
        QString itemType;           // the working copy's type text
        QChar profile = u'0';       // decoder profile: 'L' Light-It, 'M' manual accessory, ...
        bool progMain = false;      // an accessory's outputs carry their own addresses (programmed on main)
        bool showAcsyCVs = false;   // the hidden accessory CVs are shown (program-wide switch)
        bool madeAccessory = false; // this editor turned a blank item into an accessory
        bool cvsChanged = false;
        bool progTrack = false;      // the programming track is bound to the link
        bool readBack = false;       // the link can read CVs back (not a main-line-only system)
        bool clipMain = false;       // the CV clipboard holds main and extended CVs
        bool clipIndexed = false;    // ... and index pages
        bool nmraIndex = false;      // the item has NMRA index pages
        bool consistMembers = false; // a consist with at least one member locomotive
        int tab = 0;                 // the page tab shown
        bool valueEditor = false;    // the CV value editor is open over the grid
        bool runOpen = false;        // the Read/Verify dialog holds the window
    };

    struct Tab {
        bool visible = true;
        bool enabled = true;
        QString caption;
    };

    struct Result {
        std::array<Tab, TabCount> tabs;
        bool tabBar = true; // the user may change pages
        bool program = false, verify = false, copyAll = false;
        bool pasteMain = false, pasteExtended = false, pasteIndexed = false;
        bool update = false, close = true;
        bool grid = false;
        bool description = false, primaryAddress = false, extendedAddress = false, userIds = false;
        bool consistAddress = false, consistAddressLocked = false;
        std::array<bool, 5> types{}; // Locomotive, Consist, Accessory, Multiple, None
        bool manualBox = false, manualTicked = false;
    };

    static Result decide(const State &s);
};
