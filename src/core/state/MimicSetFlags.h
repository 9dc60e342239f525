// What other windows need to know of the mimic set: loaded, changed, auto-loading (this load, the start-up switch)
// and how the diagrams are tiled. The mimic panel writes them (`mimicOwned()`); others read `MorvaneState::mimic()`.
#pragma once

struct MimicSetFlags {
    bool bMimicSetLoaded = false, bMimicSetChanged = false, bStartMimicAuto = false;
    bool bMimicsTiled = false;
    bool bAutoLoadMimics = false; // the user's switch: load the last set at start-up
    int iTileCols = 0, iTileRows = 0, iTileFirst = 1;

    // Start values again; whether the windows are tiled and the automatic load stay.
    void reset()
    {
        const bool tiled = bMimicsTiled, autoLoad = bAutoLoadMimics;
        *this = MimicSetFlags{};
        bMimicsTiled = tiled;
        bAutoLoadMimics = autoLoad;
    }
};
