// The accessory pages of the CV editor as data: the hidden accessory table of an accessory item (slots
// 0-127 of its fourth CV page), what the parameters page and the address page show for it, and what each of
// their controls does to the working copy. No window: frmConfigVars paints the view and forwards the clicks.
#pragma once

#include "cveditor/CvEditSession.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace acsy {

// Slots of the hidden accessory table.
enum Slot : int {
    AddrLo = 0,     // + n: address of output n + 1, low byte
    AddrHi = 8,     // + n: its bits 8-10
    Polarity = 16,  // + n on a Mark 2
    LinkFlags = 24, // + n
    Exercise = 32,
    Toggle = 40,        // + 1: output 2 of a two-output decoder that is not a Mark 2
    LinkLo = 48,        // + n
    Recharge = 56,      // Snap-It recharge (CV38)
    LinkHi = 64,        // + n
    OutputTime = 72,    // Snap-It output (CV40); + n: QSnap Mark 2 (CV65 + n)
    KatTime = 80,       // Switch-Kat output (CV3)
    NoLegacy = 88,      // CV42
    NoPushButton = 104, // CV44
    ProgMain = 112,
    Outputs = 113,
    SelOutput = 114,
    Sequential = 115,
    Nce = 116,
    Mark2 = 117,
    Qsdd = 118,
    LightIt = 119,
    LiteMode = 120,
    Manual = 123,
};

inline constexpr int kMaxAddress = 2044;

// A check box as a display leaves it: enabled, and its tick (none: the tick stays as it stands).
struct Box {
    bool enabled = false;
    std::optional<bool> checked;
};

// One output row of the address page and of the output names page.
struct OutputRow {
    bool inUse = false;
    QString address;     // "0017", or "====" beyond the outputs
    bool linked = false; // shown 0x66CCFF and locked against entry
    QString linkText;    // "0000", "====", or the link value
    QString linkDir;     // "U", "=", "N", "R", "T"
    bool linkBoxesEnabled = false;
    bool linkNameChecked = false;
    QString name; // output name, linked name, "Not Linked" or " - - - - - - - - - - - -"
};

// What DisplayAccsyCfig shows.
struct View {
    bool plain = false; // neither programmed on main nor manual: only the programming frame is touched
    bool progMain = false;
    bool outputAddressingEnabled = true;
    Box nce, mark2, lightIt, qsdd;
    QChar family = u'_'; // 'Q', 'M', 'L' or '_'
    bool nceFramesVisible = true;
    bool progAccsyVisible = true;
    bool progAccsyEnabled = false;
    QString progAccsyCaption = QStringLiteral("Program Accs'y");
    bool auxTimeEnabled = true;
    std::array<QString, 4> timeLabels;
    int outputs = 0; // the number-of-outputs list selects outputs - 1 (none for 0)
    bool outputsListEnabled = true;
    bool addressFrameEnabled = false;
    int sel = 0;
    std::array<OutputRow, 8> rows;
    QString primAddr;
    Box seqAddrs;
    bool seqAddrsVisible = true;
    bool optionsEnabled = false;
    std::array<Box, 5> options; // toggle, no legacy, disable push-buttons, exercise, polarity
    // The timing frame: 0 left as it stands, 1 one output (Snap-It / Switch-Kat), 4 a four-output Mark 2.
    int timing = 0;
    std::array<QString, 3> times;
    int liteMode = 0; // Light-It: 1 Loco, 2 Accessory, 4 Signal
};

// The address of output n as stored (0: not set).
int outputAddress(const clsItem &e, int n);
void storeOutputAddress(clsItem &e, int n, int address);
// The decoder address in CV1 and CV9, and its first output address.
int decoderAddress(const clsItem &e);
// The value an option box stands for, by the decoder's outputs and the selected output: slot and CV.
struct OptionPlace {
    int slot;
    int cv;
};
OptionPlace optionPlace(const clsItem &e, int box);
bool optionsAvailable(const clsItem &e);

// Looks up the name of the output that owns a turnout address; none when no output has it.
using LinkedName = std::function<std::optional<QString>(int address)>;
// The same, from the listed accessory items (what the turnout table holds).
std::optional<QString> linkedNameIn(const std::vector<clsItem> &list, int address);

// Writes a CV from a page: its cell marked changed (selected and changed when it was selected), the copy marked.
void writeCV(CvEditSession &s, int cv, quint8 value);

// DisplayAccsyCfig: fills the view from the working copy, writing back only the values it keeps in line
// (a QSDD's output addresses and decoder address, a Light-It's CV1 and CV9, the shown NCE option CVs).
// `nceTicked` is the "NCE" box as it stands before the display.
View display(CvEditSession &s, bool nceTicked, const LinkedName &linkedName);

// ---- the address page ----
// Number of outputs chosen (0: none); the caller then displays and marks.
void chooseOutputs(CvEditSession &s, int count);
void toggleSequential(CvEditSession &s);
// An option box clicked; returns its new tick.
bool toggleOption(CvEditSession &s, int box);

// Output address entry, validated. `locked` marks outputs whose address a link holds.
enum class AddressError { None, Range, SequentialRange, NotNumber };
struct AddressEntry {
    AddressError error = AddressError::None;
    int shown = 0;             // the value the entry box ends with (1 after a refusal)
    bool decoderMoved = false; // CV1 and CV9 follow the selected output
};
AddressEntry enterAddress(CvEditSession &s, int n, const QString &text, bool sequential,
                          const std::array<bool, 8> &locked);
// Output n chosen as the programming address.
void selectOutput(CvEditSession &s, int n);
// A timing box validated; false (nothing stored) when the value equals the stored one.
bool enterTiming(CvEditSession &s, int box, int value);

// ---- the parameters page ----
void toggleParameter(CvEditSession &s, int box);
void toggleAux(CvEditSession &s, int box);
bool enterTimeOn(CvEditSession &s, int n, int value);
// Program on main switched; `runOutputs` is the number-of-outputs list's handler for a new selection.
void toggleProgMain(CvEditSession &s, const std::function<void(int count)> &runOutputs);
void toggleNce(CvEditSession &s);
void toggleMark2(CvEditSession &s);
void toggleLightIt(CvEditSession &s);
void toggleQsdd(CvEditSession &s, const std::function<void(int count)> &runOutputs);
// The NCE Light-It factory defaults.
void setLightItDefaults(CvEditSession &s);

// The address shown in the identity page's box for an accessory: the selected output's stored address when
// programmed on main, else the decoder (or output) address by CV29 bit 6.
QString fourDigits(int v);

} // namespace acsy
