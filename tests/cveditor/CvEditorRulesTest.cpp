// The CV editor's rule table by item type: which tabs a user can reach, with which captions, and which of the
// buttons under the pages are offered. The programming track is bound in every case unless said otherwise, so
// that a button the table leaves off is off because of the item, not of the link.
#include "core/clsItem.h"
#include "cveditor/CvEditorRules.h"

#include <gtest/gtest.h>

namespace {

CvEditorRules::State state(const QString &type, QChar profile = u'0')
{
    CvEditorRules::State s;
    s.itemType = type;
    s.profile = profile;
    s.progTrack = true;
    s.readBack = true;
    s.cvsChanged = true;
    s.clipMain = true;
    return s;
}

// Tabs 0-5 as a user sees them: "-" hidden, "x" shown but disabled, else the caption.
QString tabs(const CvEditorRules::Result &r)
{
    QStringList out;
    for (const CvEditorRules::Tab &t : r.tabs)
        out << (!t.visible ? QStringLiteral("-") : !t.enabled ? QStringLiteral("x") : t.caption);
    return out.join(u'|');
}

} // namespace

TEST(CvEditorRules, EachItemTypeOffersItsPagesAndButtons)
{
    const QString acc = clsItem::TypeAccessory;
    auto progMain = [&](QChar profile) {
        CvEditorRules::State s = state(acc, profile);
        s.progMain = true;
        return s;
    };
    auto hiddenCVs = [&] {
        CvEditorRules::State s = state(acc);
        s.showAcsyCVs = true;
        return s;
    };
    const struct {
        const char *what;
        CvEditorRules::State s;
        const char *tabs;
        bool program, verify, copy, paste, update;
    } cases[] = {
        {"blank", state(clsItem::TypeNone), "Identity|x|x|x|x|x", false, false, false, false, false},
        {"loco", state(clsItem::TypeLoco), "Identity|Config|Speed|Funct'n|Pages|SUSI", true, true, true, true, true},
        {"multiple", state(clsItem::TypeMultiple), "Identity|Config|Speed|Funct'n|Pages|SUSI", true, true, true, true,
         true},
        // A consist is no decoder: programming it would write its empty CVs into whatever is on the track.
        {"consist", state(clsItem::TypeConsist), "Identity|Config|-|-|-|-", false, false, false, false, true},
        {"accessory", state(acc), "Identity|Config|-|-|-|-", true, true, true, true, true},
        {"accessory on main", progMain(u'_'), "Identity|Config|Addrs|Names|-|-", true, true, true, true, true},
        {"manual accessory", state(acc, u'M'), "Identity|-|Addrs|Names|-|-", true, true, true, true, true},
        {"Light-It", progMain(u'L'), "Identity|Config|Params|-|-|-", true, true, true, true, true},
        {"accessory, hidden CVs shown", hiddenCVs(), "Identity|Config|-|-|-|OpSet", true, true, true, true, true},
    };
    for (const auto &c : cases) {
        const CvEditorRules::Result r = CvEditorRules::decide(c.s);
        EXPECT_EQ(tabs(r), QString::fromLatin1(c.tabs)) << c.what;
        EXPECT_EQ(r.program, c.program) << c.what;
        EXPECT_EQ(r.verify, c.verify) << c.what;
        EXPECT_EQ(r.copyAll, c.copy) << c.what;
        EXPECT_EQ(r.pasteMain, c.paste) << c.what;
        EXPECT_EQ(r.update, c.update) << c.what;
    }
}

TEST(CvEditorRules, TheTypeChangeLeavesAConsistWithoutProgramming)
{
    // A blank item made a consist in the editor: the same rule as a consist opened from the list.
    CvEditorRules::State s = state(clsItem::TypeConsist);
    s.tab = 1;
    const CvEditorRules::Result r = CvEditorRules::decide(s);
    EXPECT_FALSE(r.program);
    EXPECT_FALSE(r.verify);
    EXPECT_FALSE(r.pasteMain || r.pasteExtended || r.pasteIndexed);
}

TEST(CvEditorRules, PagesAndStatesThatTurnButtonsOff)
{
    const struct {
        const char *what;
        CvEditorRules::State s;
        bool program, verify, update, close, tabBar;
    } cases[] = {
        {"loco on SUSI",
         [] {
             auto s = state(clsItem::TypeLoco);
             s.tab = 5;
             return s;
         }(),
         false, false, true, true, true},
        {"accessory on Names",
         [] {
             auto s = state(clsItem::TypeAccessory);
             s.progMain = true;
             s.tab = 3;
             return s;
         }(),
         false, true, true, true, true},
        {"no programming track",
         [] {
             auto s = state(clsItem::TypeLoco);
             s.progTrack = false;
             return s;
         }(),
         false, false, true, true, true},
        {"main-line-only system",
         [] {
             auto s = state(clsItem::TypeLoco);
             s.readBack = false;
             return s;
         }(),
         true, false, true, true, true},
        {"value editor open",
         [] {
             auto s = state(clsItem::TypeLoco);
             s.valueEditor = true;
             return s;
         }(),
         true, true, true, true, false},
        {"read/verify open",
         [] {
             auto s = state(clsItem::TypeLoco);
             s.runOpen = true;
             return s;
         }(),
         false, false, false, false, false},
    };
    for (const auto &c : cases) {
        const CvEditorRules::Result r = CvEditorRules::decide(c.s);
        EXPECT_EQ(r.program, c.program) << c.what;
        EXPECT_EQ(r.verify, c.verify) << c.what;
        EXPECT_EQ(r.update, c.update) << c.what;
        EXPECT_EQ(r.close, c.close) << c.what;
        EXPECT_EQ(r.tabBar, c.tabBar) << c.what;
    }
}

TEST(CvEditorRules, IdentityFieldsAndTypeOptionsByType)
{
    const struct {
        QString type;
        bool primary, extended, consist, userIds;
        const char *types; // Locomotive, Consist, Accessory, Multiple, None
    } cases[] = {
        {clsItem::TypeNone, false, false, false, false, "111.1"},
        {clsItem::TypeLoco, true, true, false, true, "1...."},
        {clsItem::TypeMultiple, false, false, false, true, "...1."},
        {clsItem::TypeConsist, false, false, true, false, ".1..."},
        {clsItem::TypeAccessory, true, false, false, false, "..1.."},
    };
    for (const auto &c : cases) {
        const CvEditorRules::Result r = CvEditorRules::decide(state(c.type));
        const std::string what = c.type.toStdString();
        EXPECT_EQ(r.primaryAddress, c.primary) << what;
        EXPECT_EQ(r.extendedAddress, c.extended) << what;
        EXPECT_EQ(r.consistAddress, c.consist) << what;
        EXPECT_EQ(r.userIds, c.userIds) << what;
        QString types;
        for (bool on : r.types)
            types += on ? u'1' : u'.';
        EXPECT_EQ(types, QString::fromLatin1(c.types)) << what;
    }
    // A consist's address is locked while members carry it.
    CvEditorRules::State s = state(clsItem::TypeConsist);
    EXPECT_FALSE(CvEditorRules::decide(s).consistAddressLocked);
    s.consistMembers = true;
    EXPECT_TRUE(CvEditorRules::decide(s).consistAddressLocked);
    // The Manual box: only on an accessory made in this editor, ticked and locked once it is manual.
    s = state(clsItem::TypeAccessory);
    EXPECT_FALSE(CvEditorRules::decide(s).manualBox);
    s.madeAccessory = true;
    EXPECT_TRUE(CvEditorRules::decide(s).manualBox);
    s.profile = u'M';
    EXPECT_FALSE(CvEditorRules::decide(s).manualBox);
    EXPECT_TRUE(CvEditorRules::decide(s).manualTicked);
}
