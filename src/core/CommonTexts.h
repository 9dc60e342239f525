// Texts that several parts of the program show or use alike.
#pragma once

#include <QString>

namespace CommonTexts {

// The settings section of folders, last files, auto-load switches and the update schedule.
inline const QString MainSection = QStringLiteral("Main");
inline const QString NotConnected = QStringLiteral("NCE Command Station Not Connected  ");
// The link did not grant its exclusive use in time (or another window already waits for it).
inline const QString StationNotFree = QStringLiteral("The Command Station did not become free - Please try again  ");
inline const QString MacroTransferCaption = QStringLiteral("NCE Data Transfer - Macro Status");
inline const QString AiuAutoLoadTitle = QStringLiteral("AIU Allocation - Automatic Load");
// The main window's strip while every cab is read; the scan adds the phase and the cab it reads.
inline const QString CabScanCaption =
    QStringLiteral(">>> Reading Status of All Cabs (including AIUs) << Please Wait >> ");

} // namespace CommonTexts
