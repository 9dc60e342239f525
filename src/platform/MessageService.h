// Every question and report of the program goes through this interface: the windows give a box centred over
// themselves, tests give scripted answers. Styles and results are the standard message-box codes.
#pragma once

#include <QString>

namespace Msg {
// Buttons (low bits) ...
constexpr int OKOnly = 0;
constexpr int OKCancel = 1;
constexpr int AbortRetryIgnore = 2;
constexpr int YesNoCancel = 3;
constexpr int YesNo = 4;
constexpr int RetryCancel = 5;
// ... plus one icon.
constexpr int Critical = 16;
constexpr int Question = 32;
constexpr int Exclamation = 48;
constexpr int Information = 64;

// Results: the button pressed.
constexpr int OK = 1;
constexpr int Cancel = 2;
constexpr int Abort = 3;
constexpr int Retry = 4;
constexpr int Ignore = 5;
constexpr int Yes = 6;
constexpr int No = 7;

constexpr int buttonsOf(int style) { return style & 0x0F; }
constexpr int iconOf(int style) { return style & 0x70; }
// The answer of a box closed without choosing (Escape, close box): Cancel where there is one, else No, else OK.
constexpr int dismissResult(int style)
{
    switch (buttonsOf(style)) {
    case OKCancel:
    case YesNoCancel:
    case RetryCancel:
        return Cancel;
    case YesNo:
        return No;
    case AbortRetryIgnore:
        return Abort;
    default:
        return OK;
    }
}
} // namespace Msg

class MessageService
{
public:
    virtual ~MessageService() = default;
    // Shows a modal box with the text, the standard style number and the title; returns the button code.
    virtual int MsgBoxCentre(const QString &message, int style, const QString &title) = 0;
};
