// Running selected macros: either as execute-macro commands (the command station holds the same macros) or
// entry by entry as accessory commands, following links, stopped by a link that would run a macro twice.
// The plan is built whole before anything is queued, so that a run the command queue cannot take is refused
// instead of overwriting commands not yet sent.
#pragma once

#include "ncedata/MacroState.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

struct MacroRunCommand {
    enum class Kind {
        Queue,     // an execute-macro command or a pause, queued as it is
        Accessory, // an accessory entry: the turnout is set as the run sends it
        Show,      // a turnout that a station's own macro sets: shown, nothing is sent
    };
    Kind kind = Kind::Queue;
    QByteArray command; // count, reply descriptor, NCE bytes; 0xFF.. for a pause; empty for Show
    int turnout = 0;
    QChar direction = u'-';
    int row = 0;    // macro + 1
    int column = 0; // entry + 1
};

struct MacroRunPlan {
    // In the order of the run.
    std::vector<MacroRunCommand> commands;
    QString linkError;      // the Linked Macro Error, shown once the commands before it are queued
    bool cancelled = false; // "Macros Edited but Not Updated" answered No

    // The commands that go into the command queue (every step but Show).
    int queued() const;
};

struct MacroRunContext {
    bool usb = false;          // the link runs through the NCE USB interface
    bool usbMemAccess = false; // a PowerCab, SB5 or DCC Twin whose memory the interface reaches
    // Asked once when the station's macros may differ from the table; true: go on, entry by entry.
    std::function<bool(const QString &text)> askEditedNotUpdated;
};

namespace macrorun {

QByteArray executeMacro(int macro);
QByteArray accessory(int address, bool normal);
QByteArray pause();

// selected: macros in ascending order. A macro the station holds unchanged is run by the station itself;
// any other is sent entry by entry.
MacroRunPlan plan(const MacroState &macros, const std::vector<int> &selected, const MacroRunContext &context);

QString editedNotUpdatedText(bool usb);

} // namespace macrorun
