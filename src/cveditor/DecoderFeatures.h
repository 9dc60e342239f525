// The decoder feature pages of the CV editor as data: what the speed page, the two speed-table editors, the
// function mapping page, the SUSI page and the Light-It page do to the working copy. No window: the editor
// window shows these values and forwards the user's edits here.
#pragma once

#include "cveditor/CvEditSession.h"

#include <QString>

#include <array>
#include <optional>

namespace features {

// ---- shared marking ----
// A feature page's change of one cell: selected turns "selected and changed", any other colour "changed".
void markCell(CvEditSession &s, int grid, int k);
// Stores a CV (1-256) and marks its cell, whether or not the value differs; "EP" on the item.
void storeMainCV(CvEditSession &s, int cv, quint8 value);
// The value boxes' reading of a text: empty is 0, a longer text keeps its last three characters; nothing when
// it is not a number from 0 to 255.
std::optional<int> byteBoxValue(const QString &text);

// ---- speed steps and adjustment CVs ----
inline constexpr int kSpeedAdjustCVs[8] = {3, 4, 23, 24, 25, 65, 66, 95};
// The full table's slider that stands for the three-step mid point, from CV25.
int midStep(quint8 cv25);
// The step mode a repaint shows: 128 stays, else CV29 bit 1 decides.
int shownSpeedSteps(const clsItem &item);
// The mouse release on a step option; false when the mode was already in force.
bool chooseSpeedSteps(CvEditSession &s, int steps);
// A validated adjustment box; false when the CV already held the value.
bool setSpeedAdjust(CvEditSession &s, int box, quint8 value);

// ---- speed tables ----
enum class Curve { Linear, Log, Exp };
// A key on a slider cursor: the new value from the current one (Escape gives the working copy's value).
int sliderKey(int value, int key, quint8 workingValue);
// A mouse release on a track at height y (twips): the value there, and the cursor's top.
struct Release {
    int value;
    int top;
};
Release sliderRelease(double y);
inline int sliderTop(int value) { return 2100 - 7 * value; }
// The three-step VMid from VStart and VHigh by a curve (VHigh already made 255 when it read "000").
int threeStepMid(Curve c, int start, int high);
inline constexpr int kThreeStepCVs[3] = {2, 6, 5};
// The full table: sliders 1-26 by a curve between slider 0 and slider 27.
std::array<int, 28> fullCurve(Curve c, int start, int top);
// The full table filled from the three-step CVs with the mid point at slider `mid`.
std::array<int, 28> fullFromThreeStep(int vStart, int vMid, int vHigh, int mid);
// Save Table: every CV that differs from its slider takes the slider's value; true when any changed.
bool saveThreeStep(CvEditSession &s, const std::array<quint8, 3> &sliders);
bool saveFullTable(CvEditSession &s, const std::array<quint8, 28> &sliders);

// ---- function mapping ----
// The first output box of function i's mapping row (0 for FLF-F3, 3 for F4-F8, 6 for F9-F12).
int firstOutput(int function);
struct BitRef {
    int cv;
    quint8 mask;
};
// The CV bit of the consist-address row (consist true) or the alternate-power row of function index i.
BitRef functionGroupBit(int index, bool consist);
// The mapping CV bit of output box `box` of function `function`.
BitRef mappingBit(int function, int box);
// A mouse release on a box: the bit toggled, the cell marked, "EP".
void toggleBit(CvEditSession &s, BitRef bit);
// The mapping reset of the tutorial: CV 33-46 zero, their cells unmarked, the item unedited.
void clearFunctionMap(CvEditSession &s);

// ---- SUSI ----
int susiRange(quint8 cv897);
// The CV of box k of a value frame (0 sound, 1 function, 2 features) in range r; identity boxes are frames 3, 4.
int susiCV(int frame, int range, int k);
quint8 susiValue(const clsItem &item, int cv);
// The range click: CV 897 = range + 1, nothing marked.
void selectSusiRange(CvEditSession &s, int range);
// A validated SUSI box; false when the CV already held the value.
bool setSusiValue(CvEditSession &s, int cv, quint8 value);

// ---- NCE Light-It ----
struct Appearance {
    int code;
    const char *name;
};
inline constexpr Appearance kAppearances[18] = {
    {0, "Red"},
    {1, "Yellow"},
    {2, "Green"},
    {3, "Flash-Red"},
    {4, "Flash-Yellow"},
    {5, "Flash-Green"},
    {6, "Red + Yellow"},
    {7, "Flash-Red + Yellow"},
    {8, "Red + Flash-Yellow"},
    {9, "Red + Green"},
    {10, "Flash-Red + Green"},
    {11, "Red + Flash-Green"},
    {12, "Yellow + Green"},
    {13, "Flash-Yellow + Green"},
    {14, "Yellow + Flash-Green"},
    {15, "All On"},
    {30, "All Flash"},
    {31, "All Off"},
};
// The appearance row of a stored code; nothing for a code above 31.
std::optional<int> appearanceRow(int code);
inline constexpr const char *kLiteEffects[16] = {"Off",
                                                 "Steady On",
                                                 "Slow Flash",
                                                 "Fluor Flicker-Lo",
                                                 "Fluor Flicker-Med",
                                                 "Fluor Flicker-Hi",
                                                 "Single Strobe",
                                                 "Double Strobe",
                                                 "Rotary Beacon",
                                                 "Crossing Phase A",
                                                 "Crossing Phase B",
                                                 "Random-On-Off-Fast",
                                                 "Random-On-Off-Med",
                                                 "Random-On-Off-Slow",
                                                 "Street Light-SlowOn",
                                                 "Rapid Flash"};
// The option a stored mode shows: 0 Loco, 1 Accessory, 2 Signal.
int liteModeOption(quint8 slot120);
// The mode click; true (the item marked "E") when the stored mode changed.
bool chooseLiteMode(CvEditSession &s, int option);
// An effect (index 0-2) or function key (3-5) chosen: stored and marked even when unchanged.
void chooseLiteEffect(CvEditSession &s, int index, int value);
// A validated brightness box; false when the CV already held the value.
bool setLiteBrightness(CvEditSession &s, int index, quint8 value);
// Moves the appearance of aspect `row` one place down or up and writes the whole map; false when it cannot.
bool moveAspect(CvEditSession &s, int row, bool down);
// The factory default set of a Light-It, written into the working copy and marked.
void setLightItDefaults(CvEditSession &s);
// The reset sent to a Light-It in its program mode: CV 128 = 170 on locomotive address 3.
QByteArray lightItResetCommand(bool nceUsb);

} // namespace features
