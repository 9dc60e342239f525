// The cab range of a PowerPro hand-held backup: the boxes' corrections and Back Up's refusals.
#include "ncedata/CabRangeRules.h"

#include <gtest/gtest.h>

// Each row gives one box text and the three results it must produce: one after a key is released,
// one after leaving the first cab box, and one after leaving the last cab box.
TEST(CabRangeRules, BoxesCorrectTheirTextOnKeyReleaseAndOnLeaving)
{
    struct Case {
        const char *text;
        const char *released, *leftFirst, *leftLast;
    };
    // A key release keeps the rightmost two digits and clamps them, so "123" becomes "23", both
    // "00" and empty become "01", and anything above 63 becomes "63". Leaving a box pads a single
    // digit ("7" becomes "07") and fills an empty or "00" box with "02" in the first box or "63"
    // in the last. Text above 63, such as "99" or "64", is left untouched on leaving.
    const Case cases[] = {
        {"", "01", "02", "63"}, {"00", "01", "02", "63"}, {"7", "7", "07", "07"},
        {"99", "63", "99", "99"}, {"123", "23", "123", "123"}, {"64", "63", "64", "64"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(cabrange::afterKeyRelease(QLatin1String(c.text)), QLatin1String(c.released)) << c.text;
        EXPECT_EQ(cabrange::afterLeaving(QLatin1String(c.text), true), QLatin1String(c.leftFirst)) << c.text;
        EXPECT_EQ(cabrange::afterLeaving(QLatin1String(c.text), false), QLatin1String(c.leftLast)) << c.text;
    }
}

TEST(CabRangeRules, BackUpAcceptsEightCabsAndCorrectsWhatItRefuses)
{
    const QString gap = QStringLiteral("\r\n\r\n");
    struct Case {
        const char *first, *last;
        bool refused;
        QString message;
        bool firstBox;
        const char *correction;
    };
    // Ten to seventeen, eight cabs, is accepted; one more is refused and the last box is corrected
    // to first plus seven (17). A reversed span corrects the last box to the first (20). An
    // out-of-range first box is reset to 02, and an out-of-range last box is set to the first
    // (05).
    const Case cases[] = {
        {"02", "09", false, {}, false, ""},
        {"10", "17", false, {}, false, ""},
        {"10", "18", true, QStringLiteral("Cannot select more than Eight  ") + gap + QStringLiteral(" (8) NCE Cabs in backup set   "),
         false, "17"},
        {"20", "15", true, QStringLiteral("Last NCE Cab Number must be  ") + gap + QStringLiteral("  >= First NCE Cab Number "),
         false, "20"},
        {"00", "05", true, QStringLiteral("First NCE Cab Number must  ") + gap + QStringLiteral("  be between 01 and 63"),
         true, "02"},
        {"64", "05", true, QStringLiteral("First NCE Cab Number must  ") + gap + QStringLiteral("  be between 01 and 63"),
         true, "02"},
        {"05", "70", true, QStringLiteral("Last NCE Cab Number must  ") + gap + QStringLiteral("  be between 01 and 63"),
         false, "05"},
    };
    for (const Case &c : cases) {
        const auto r = cabrange::check(QLatin1String(c.first), QLatin1String(c.last));
        // This uses ASSERT so that a wrong verdict stops the case before r is dereferenced for the
        // refusal's fields.
        ASSERT_EQ(bool(r), c.refused) << c.first << "-" << c.last;
        if (!r)
            continue;
        EXPECT_EQ(r->message, c.message) << c.first << "-" << c.last;
        EXPECT_EQ(r->firstBox, c.firstBox) << c.first << "-" << c.last;
        EXPECT_EQ(r->correction, QLatin1String(c.correction)) << c.first << "-" << c.last;
    }
}
