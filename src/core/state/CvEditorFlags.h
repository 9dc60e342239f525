// What the CV editor shares with other windows: whether CVs were copied, which CVs the backups include, and
// whether the programming track is in use. The CV editor writes them (through `MorvaneState::cveditorOwned()`);
// others read `MorvaneState::cveditor()`.
#pragma once

struct CvEditorFlags {
    bool bCVsCopied = false, bAllIndexCVs = false, bShowAcsyCVs = false;
    bool bProgActive = false, bVrfyActive = false;

    // The programming track is free again (the CV editor ends a programming run when the connection goes).
    void endProgramming() { bProgActive = bVrfyActive = false; }
};
