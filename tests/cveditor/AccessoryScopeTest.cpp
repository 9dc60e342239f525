// The accessory scope of the Program dialog: which cells each decoder gets marked, and the questions asked.
#include "cveditor/AccessoryScope.h"

#include "core/clsItem.h"
#include "cveditor/CvGrids.h"

#include <gtest/gtest.h>

#include <set>

namespace {

CvGrids whiteGrids()
{
    CvGrids g;
    for (int grid = 0; grid < 2; ++grid)
        for (int k = 1; k <= 128; ++k)
            g.setColour(grid, k, CvGrids::Normal);
    return g;
}

std::set<int> selected(const CvGrids &g)
{
    std::set<int> out;
    for (int grid = 0; grid < 2; ++grid)
        for (int k = 1; k <= 128; ++k)
            if (g.colour(grid, k) == CvGrids::Selected || g.colour(grid, k) == CvGrids::ChangedSelected)
                out.insert(grid * 128 + k);
    return out;
}

clsItem accessoryScopeAccessory(char profile, int outputs, int addrOut, bool nce, bool mark2, int liteMode = 1)
{
    clsItem it;
    it.setItemType(QStringLiteral("Access'y"));
    it.setFlagAt(6, QLatin1Char(profile));
    it.setHiddenCV(113, quint8(outputs));
    it.setHiddenCV(114, quint8(addrOut));
    it.setHiddenCV(116, nce ? 1 : 0);
    it.setHiddenCV(117, mark2 ? 1 : 0);
    it.setHiddenCV(120, quint8(liteMode));
    return it;
}

} // namespace

TEST(AccessoryScope, EachDecoderGetsItsCellsMarked)
{
    const struct {
        clsItem item;
        int scope;
        bool yes;
        std::set<int> expected;
        int questions;
    } cases[] = {
        {accessoryScopeAccessory('2', 1, 0, true, false), 1, false, {36, 42, 44}, 1},
        {accessoryScopeAccessory('2', 1, 0, true, false), 1, true, {3, 36, 38, 40, 42, 44}, 1},
        {accessoryScopeAccessory('2', 2, 1, true, false), 1, false, {35, 37, 42, 44}, 0},
        {accessoryScopeAccessory('2', 2, 1, true, true), 1, false, {36, 44, 50}, 0},
        {accessoryScopeAccessory('2', 8, 5, true, true), 1, false, {36, 44, 54}, 0},
        {accessoryScopeAccessory('2', 8, 0, true, false), 1, false, {33}, 0},
        {accessoryScopeAccessory('2', 4, 2, true, true), 1, true, {36, 44, 51, 65, 66, 67, 68}, 1},
        {accessoryScopeAccessory('2', 1, 0, true, false), 0, false, {1, 9}, 0},
        {accessoryScopeAccessory('L', 0, 0, false, false, 4),
         1,
         false,
         {140, 141, 142, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160},
         0},
        {accessoryScopeAccessory('L', 0, 0, false, false, 1), 1, false, {132, 133, 134, 137, 138, 139, 140, 141, 142}, 0},
        {accessoryScopeAccessory('L', 0, 0, false, false, 2), 0, false, {143, 144}, 0},
    };
    for (const auto &c : cases) {
        CvGrids g = whiteGrids();
        g.setColour(0, 1, CvGrids::Selected);
        g.setColour(0, 9, CvGrids::Selected);
        if (c.item.flagAt(6) == u'L') {
            g.setColour(0, 1, CvGrids::Normal);
            g.setColour(0, 9, CvGrids::Normal);
        }
        int asked = 0;
        EXPECT_TRUE(accessoryscope::apply(g, c.item, c.scope, [&](const QString &) {
            ++asked;
            return c.yes;
        }));
        EXPECT_EQ(selected(g), c.expected) << "outputs " << int(c.item.HiddenCV(113)) << " scope " << c.scope;
        EXPECT_EQ(asked, c.questions);
    }
}

TEST(AccessoryScope, OutputAddressWithoutTheNceFlagMarksNothing)
{
    CvGrids g = whiteGrids();
    g.setColour(0, 36, CvGrids::Changed);
    EXPECT_FALSE(accessoryscope::apply(g, accessoryScopeAccessory('0', 1, 0, false, false), 0, [](const QString &) { return true; }));
    EXPECT_TRUE(selected(g).empty());
    // A changed cell selected by the scope is changed-and-selected, and the opposite option returns it.
    accessoryscope::apply(g, accessoryScopeAccessory('2', 1, 0, true, false), 1, [](const QString &) { return false; });
    EXPECT_EQ(g.colour(0, 36), CvGrids::ChangedSelected);
    accessoryscope::apply(g, accessoryScopeAccessory('2', 1, 0, true, false), 0, [](const QString &) { return false; });
    EXPECT_EQ(g.colour(0, 36), CvGrids::Changed);
}
