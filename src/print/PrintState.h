// The printing subsystem's own state for the run of the program: the printer chosen in the print window, which
// stays the one reports go to until another is chosen (the system's default printer is not changed).
#pragma once

#include <QString>

struct PrintState {
    QString printerName; // empty: the system's default printer
};
