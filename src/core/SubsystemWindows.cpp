#include "core/SubsystemWindows.h"

QStringList SubsystemWindows::entriesOf(SubsystemWindow window)
{
    switch (window) {
    case SubsystemWindow::CVEditor:
        return {QStringLiteral("mnuItemEditCVs"), QStringLiteral("mnuPopUpEditCVs"), QStringLiteral("button:EditCV"),
                QStringLiteral("mnuDiagShowAcsyCV"), QStringLiteral("mnuDiagShowAllIndex")};
    case SubsystemWindow::CabAllocation:
        return {QStringLiteral("mnuItemAllocNCE"), QStringLiteral("mnuPopUpAllocNCE"),
                QStringLiteral("mnuItemDeallocate"), QStringLiteral("mnuPopUpDeallocate")};
    case SubsystemWindow::Print:
        return {QStringLiteral("mnuFilePrint"), QStringLiteral("button:Print"), QStringLiteral("mnuFilePrintSetup"),
                QStringLiteral("mnuFilePrintPreview")};
    case SubsystemWindow::ComboData:
        return {QStringLiteral("mnuFileComboData")};
    case SubsystemWindow::StationSetup:
        return {QStringLiteral("mnuNCESetupCmnd"), QStringLiteral("mnuViewConfig")};
    case SubsystemWindow::CabStatus:
        return {QStringLiteral("mnuNCESetupHCab"), QStringLiteral("mnuViewConsists"),
                QStringLiteral("mnuViewConsistBackup"), QStringLiteral("mnuViewHHCStatus")};
    case SubsystemWindow::Macros:
        return {QStringLiteral("mnuRouteDisplay"), QStringLiteral("mnuRouteLoadNew"), QStringLiteral("mnuRouteLoadFile"),
                QStringLiteral("mnuRouteLoadCmnd"), QStringLiteral("mnuEditMacros"),
                QStringLiteral("button:RouteMacroTable")};
    case SubsystemWindow::Mimic:
        return {QStringLiteral("mnuFileMimicLoad"),    QStringLiteral("button:MimicAutoLoad"),
                QStringLiteral("mnuMimicLoad"),        QStringLiteral("mnuMimicSave"),
                QStringLiteral("mnuMimicNew"),         QStringLiteral("mnuMimicPrepFind"),
                QStringLiteral("mnuMimicPrepEdit"),    QStringLiteral("mnuMimicPrepClick"),
                QStringLiteral("mnuMimicRefresh"),     QStringLiteral("mnuMimicSelDiag"),
                QStringLiteral("mnuMimicArrange"),     QStringLiteral("mnuMimicCascade"),
                QStringLiteral("mnuMimicTile"),        QStringLiteral("mnuMimicReorder"),
                QStringLiteral("mnuMimicUndo"),        QStringLiteral("mnuMimicRedo"),
                QStringLiteral("button:MimicUndo"),    QStringLiteral("button:MimicRedo"),
                QStringLiteral("button:FindRoute"),    QStringLiteral("button:EditMimic"),
                QStringLiteral("button:OneClick"),     QStringLiteral("mnuDiagViewBlock"),
                QStringLiteral("mnuDiagViewTrack")};
    case SubsystemWindow::AIUAllocation:
        return {QStringLiteral("mnuFileAIUAlloc"), QStringLiteral("button:AIUAlloc"), QStringLiteral("mnuFileSaveAIU"),
                QStringLiteral("mnuViewAIUAlloc"), QStringLiteral("mnuDiagViewTurnouts")};
    case SubsystemWindow::Backups:
        return {QStringLiteral("mnuNCESystBack"), QStringLiteral("mnuNCEMacrBack"), QStringLiteral("mnuNCEHandBack"),
                QStringLiteral("mnuNCEComboBack"), QStringLiteral("mnuNCESystRest"), QStringLiteral("mnuNCEMacrRest"),
                QStringLiteral("mnuNCEHandRest"), QStringLiteral("mnuNCEComboRest")};
    case SubsystemWindow::Diagnostics:
        return {QStringLiteral("mnuDiagNCECommand"), QStringLiteral("mnuDiagNCEBackup"),
                QStringLiteral("mnuDiagNCERestore"), QStringLiteral("mnuDiagNCEWatch"),
                QStringLiteral("mnuDiagPwrCabFull"), QStringLiteral("mnuDiagStartLog"),
                QStringLiteral("mnuDiagStopLog"),    QStringLiteral("mnuDiagSaveLog"),
                QStringLiteral("mnuDiagViewLog"),    QStringLiteral("mnuDiagSaveCabLog"),
                QStringLiteral("mnuDiagCmndLog"),    QStringLiteral("mnuDiagClearEmSt"),
                QStringLiteral("mnuDiagAckOLoad"),   QStringLiteral("mnuDiagTrackPower"),
                QStringLiteral("mnuDiagClearMRU")};
    case SubsystemWindow::Tutorial:
        return {QStringLiteral("mnuHelpTutorial")};
    case SubsystemWindow::Support:
        return {QStringLiteral("mnuHelpSupport")};
    case SubsystemWindow::Updates:
        return {QStringLiteral("mnuHelpUpdate")};
    }
    return {};
}
