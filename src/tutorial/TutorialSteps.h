// The tour's fixed data: the 47 steps (page, help topic, the section a step opens, and when Next stays held
// after the step's work), the nine sections of the Index with the step Continue restarts from, and the pages
// shown outside the steps. Pages are HTML files of the tutorial folder.
#pragma once

#include <QString>

#include <array>
#include <optional>

namespace tutorial {

inline constexpr int kSteps = 47;
inline constexpr int kSections = 9;

// Help topics outside the table: the first step and the Index, the fallen-back tour, the finish.
inline constexpr int kHelpStart = 436;
inline constexpr int kHelpStopped = 548;
inline constexpr int kHelpFinish = 437;

// When Next stays disabled after the step's work (it is enabled everywhere else).
enum class NextRule {
    Enabled,
    ListOpen,          // held unless an item list is open
    OwnNewList,        // held unless the open list is a new list made today with File > New
    CurrentEditorOpen, // held unless the CV editor of the current item is open
    TutorEditorClosed, // held while the CV editor of the tutorial item is open
    Finish,            // enabled, captioned "Finish"
};

struct Step {
    int number;
    const char *page;
    int helpId;
    int section; // the Index section the step opens, -1 none
    NextRule next;
};

struct Section {
    const char *caption;
    int counter;   // the step Continue sets before it runs Next
    int firstStep; // the step Next then shows
};

const std::array<Step, kSteps> &steps();
// Step n (1..47); nothing outside that range.
std::optional<Step> step(int n);
const std::array<Section, kSections> &sections();

// Where the tutorial item's CV editor must be open for a Next to go on (the editor check).
inline bool editorStep(int step) { return step >= 5 && step <= 17; }

// The pages shown outside the steps.
QString errorPage();   // a step could not do its work
QString stoppedPage(); // the tour cannot go on and starts again at step 1
QString indexPage();   // the Index

// The demonstration files, copied into the item-list folder when missing there.
inline const char *const kDemoList = "MV-Tutorial-Demo-44.itl";
inline const char *const kDemoRoutes = "RouteList-000-063-Demo-44.rbk";
inline const char *const kDemoMimics = "VudoVizid-MimicList-Demo-44.lmd";

// Where the demonstration list holds what the steps show, as rows of the list in file order (from 1) and
// item keys. Before Update Item the tutorial item is row 1 (L1, a locomotive); the commit adds it again as the
// last entry (L10, row 9) and row 1 becomes L2, another locomotive.
inline constexpr int kTutorItemRow = 1;
inline constexpr const char *kCheckedKeys[] = {"L3", "L5", "L8"};
inline constexpr int kCheckedRow = 9;
inline constexpr int kLocoRow = 1;
inline constexpr int kAccessoryRow = 6;
inline constexpr const char *kAccessoryKey = "L7";

// The cells of the demonstration mimic set the route steps work: the route's start (diagram 1, the "Up" cell of
// the up main), its end (diagram 2, yard siding "Y1"), and a cell the panel is moved beside.
struct DemoCell {
    int mimic, col, row;
};
inline constexpr DemoCell kRouteStart{1, 2, 5};
inline constexpr DemoCell kRouteEnd{2, 13, 2};
inline constexpr DemoCell kPanelMove{2, 0, 15};

} // namespace tutorial
