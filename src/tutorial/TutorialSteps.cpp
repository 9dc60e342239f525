/*
 * Holds the tour's two fixed tables, the steps and the Index sections, as constexpr arrays and
 * hands them out by reference. step() turns a step number counted from 1 into an optional copy of
 * its row. The three page functions name the files shown outside the steps.
 */
#include "tutorial/TutorialSteps.h"

namespace tutorial {

namespace {

using TutorNext = NextRule;

// One page per step: each explains what that step shows in the window it drives.
constexpr std::array<Step, kSteps> kTutorialStepTable = {{
    {1, "Step01.html", 436, 0, TutorNext::Enabled},
    {2, "Step02.html", 440, -1, TutorNext::Enabled},
    {3, "Step03.html", 442, -1, TutorNext::ListOpen},
    {4, "Step04.html", 441, -1, TutorNext::Enabled},
    {5, "Step05.html", 451, 1, TutorNext::Enabled},
    {6, "Step06.html", 452, -1, TutorNext::Enabled},
    {7, "Step07.html", 452, -1, TutorNext::Enabled},
    {8, "Step08.html", 461, -1, TutorNext::Enabled},
    {9, "Step09.html", 461, -1, TutorNext::Enabled},
    {10, "Step10.html", 462, -1, TutorNext::Enabled},
    {11, "Step11.html", 462, -1, TutorNext::Enabled},
    {12, "Step12.html", 463, -1, TutorNext::Enabled},
    {13, "Step13.html", 463, -1, TutorNext::Enabled},
    {14, "Step14.html", 464, -1, TutorNext::Enabled},
    {15, "Step15.html", 452, -1, TutorNext::Enabled},
    {16, "Step16.html", 467, -1, TutorNext::Enabled},
    {17, "Step17.html", 452, -1, TutorNext::Enabled},
    {18, "Step18.html", 442, 2, TutorNext::Enabled},
    {19, "Step19.html", 442, -1, TutorNext::Enabled},
    {20, "Step20.html", 442, -1, TutorNext::Enabled},
    {21, "Step21.html", 444, -1, TutorNext::Enabled},
    {22, "Step22.html", 512, 3, TutorNext::Enabled},
    {23, "Step23.html", 468, 4, TutorNext::Enabled},
    {24, "Step24.html", 481, -1, TutorNext::Enabled},
    {25, "Step25.html", 469, -1, TutorNext::Enabled},
    {26, "Step26.html", 486, 5, TutorNext::Enabled},
    {27, "Step27.html", 487, -1, TutorNext::Enabled},
    {28, "Step28.html", 487, -1, TutorNext::Enabled},
    {29, "Step29.html", 501, 6, TutorNext::Enabled},
    {30, "Step30.html", 504, -1, TutorNext::Enabled},
    {31, "Step31.html", 602, -1, TutorNext::Enabled},
    {32, "Step32.html", 602, -1, TutorNext::Enabled},
    {33, "Step33.html", 501, -1, TutorNext::Enabled},
    {34, "Step34.html", 505, -1, TutorNext::Enabled},
    {35, "Step35.html", 505, -1, TutorNext::Enabled},
    {36, "Step36.html", 505, -1, TutorNext::Enabled},
    {37, "Step37.html", 548, 7, TutorNext::Enabled},
    {38, "Step38.html", 531, -1, TutorNext::Enabled},
    {39, "Step39.html", 437, 8, TutorNext::Enabled},
    {40, "Step40.html", 442, -1, TutorNext::Enabled},
    {41, "Step41.html", 437, -1, TutorNext::OwnNewList},
    {42, "Step42.html", 451, -1, TutorNext::Enabled},
    {43, "Step43.html", 463, -1, TutorNext::CurrentEditorOpen},
    {44, "Step44.html", 442, -1, TutorNext::TutorEditorClosed},
    {45, "Step45.html", 451, -1, TutorNext::Enabled},
    {46, "Step46.html", 466, -1, TutorNext::CurrentEditorOpen},
    {47, "Step47.html", 466, -1, TutorNext::Finish},
}};

// Each section's counter is one less than its first step, because Continue sets the counter and
// then runs Next, which moves on by one. For example, the third row sets 17 and Next then shows
// step 18. The number in each caption is that first step.
constexpr std::array<Section, kSections> kTutorialSectionTable = {{
    {"  Items and Item Lists  (2)", 1, 2},
    {"  Editing Items and Configuration Variables  (5)", 4, 5},
    {"  Item List Operations  (18)", 17, 18},
    {"  NCE System Parameters  (22)", 21, 22},
    {"  Control of Locomotives and Accessories  (23)", 22, 23},
    {"  Defining Routes and Macros  (26)", 25, 26},
    {"  Mimic Diagrams, Block Detect && Route Select  (29)", 28, 29},
    {"  Help, Information and Support  (37)", 36, 37},
    {"  Creating Your Own Item List  (39)", 38, 39},
}};

} // namespace

// The array index is the step number minus one, so step n sits at [n - 1].
const std::array<Step, kSteps> &steps() { return kTutorialStepTable; }

std::optional<Step> step(int n)
{
    // Out-of-range numbers such as 0 or 48 give an empty optional rather than reading outside the
    // array.
    if (n < 1 || n > kSteps)
        return std::nullopt;
    // For example, step(47) reads index 46, the Finish step. The Step is returned by value.
    return kTutorialStepTable[size_t(n - 1)];
}

// The index into this array is the section number the Index list selects and that Step::section
// holds.
const std::array<Section, kSections> &sections() { return kTutorialSectionTable; }

// These are file names relative to the tutorial folder, like the step pages in the table.
QString errorPage() { return QStringLiteral("Error.html"); }
QString stoppedPage() { return QStringLiteral("Stopped.html"); }
QString indexPage() { return QStringLiteral("Index.html"); }

} // namespace tutorial
