/*
 * Works out from one State snapshot which editor controls are offered: first the tab visibility
 * and captions per item type, then the buttons, the identity fields and the type options. It has
 * no side effects; the caller applies the Result.
 */
#include "cveditor/CvEditorRules.h"

#include "core/clsItem.h"

CvEditorRules::Result CvEditorRules::decide(const State &s)
{
    Result r;
    const bool none = s.itemType == clsItem::TypeNone;
    const bool loco = s.itemType == clsItem::TypeLoco;
    const bool multiple = s.itemType == clsItem::TypeMultiple;
    const bool consist = s.itemType == clsItem::TypeConsist;
    const bool acc = s.itemType == clsItem::TypeAccessory;
    // The profile letters count only for accessories; on other types they are ignored.
    const bool lightIt = acc && s.profile == u'L';
    const bool manual = acc && s.profile == u'M';

    // The default captions follow tab indexes 0-5; locomotives and multiples keep all six tabs
    // visible and enabled.
    static const char *const captions[] = {"Identity", "Config", "Speed", "Funct'n", "Pages", "SUSI"};
    for (int t = 0; t < TabCount; ++t)
        r.tabs[size_t(t)].caption = QString::fromLatin1(captions[t]);
    if (none) {
        // A blank item offers its type only.
        for (int t = 1; t < TabCount; ++t)
            r.tabs[size_t(t)].enabled = false;
    } else if (consist) {
        // Identity, and the locomotive assignment on tab 1.
        for (int t = 2; t < TabCount; ++t)
            r.tabs[size_t(t)] = {false, false, r.tabs[size_t(t)].caption};
    } else if (acc) {
        // Shows and enables a tab together, or hides and disables it together, and renames it.
        auto set = [&r](int t, bool shown, const char *caption) {
            r.tabs[size_t(t)] = {shown, shown, QString::fromLatin1(caption)};
        };
        set(1, !manual, "Config");
        // A Light-It accessory shows Params on tab 2; a manual or program-on-main accessory shows
        // Addrs and Names; any other accessory hides tabs 2 and 3.
        if (lightIt) {
            set(2, true, "Params");
            set(3, false, "Funct'n");
        } else if (manual || s.progMain) {
            set(2, true, "Addrs");
            set(3, true, "Names");
        } else {
            set(2, false, "Speed");
            set(3, false, "Funct'n");
        }
        set(4, false, "Pages");
        if (s.showAcsyCVs)
            set(5, true, "OpSet");
        else
            set(5, false, "SUSI");
    }
    // The user cannot change pages while the value editor or the run dialog is open.
    r.tabBar = !s.valueEditor && !s.runOpen;

    // The SUSI page of a locomotive and an accessory's names page program nothing.
    const bool susiPage = (loco || multiple) && s.tab == 5;
    const bool namesPage = acc && s.tab == 3;
    const bool decoder = !none && !consist;
    // Program is off on a SUSI or names page, but Verify is blocked only on SUSI and also needs
    // read-back.
    r.program = decoder && s.progTrack && !s.runOpen && !susiPage && !namesPage;
    r.verify = decoder && s.progTrack && s.readBack && !s.runOpen && !susiPage;
    r.copyAll = decoder && !s.runOpen;
    r.pasteMain = decoder && !s.runOpen && s.clipMain;
    r.pasteExtended = r.pasteMain;
    // Index pages are pasted only when both the clipboard and the item have them.
    r.pasteIndexed = r.pasteMain && s.clipIndexed && s.nmraIndex;
    r.update = !none && s.cvsChanged && !s.runOpen;
    r.close = !s.runOpen;
    r.grid = !none;

    r.description = !none;
    r.primaryAddress = loco || acc;
    r.extendedAddress = loco;
    r.userIds = loco || multiple;
    r.consistAddress = consist;
    // A consist with members keeps its address: the members carry it.
    r.consistAddressLocked = consist && s.consistMembers;

    if (none) {
        // A blank item offers every type except Multiple (index 3).
        r.types = {true, true, true, false, true};
    } else {
        // Otherwise only the item's own type is offered, and any unknown type maps to None. For
        // example, an accessory gives index 2.
        const int own = loco ? 0 : consist ? 1 : acc ? 2 : multiple ? 3 : 4;
        r.types[size_t(own)] = true;
    }
    r.manualTicked = manual;
    // Offered only until this editor's new accessory becomes manual; after that it shows ticked.
    r.manualBox = acc && !manual && s.madeAccessory;
    return r;
}
