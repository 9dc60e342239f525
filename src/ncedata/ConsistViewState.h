// The consist manager's own state, alive for the whole run: the consists as a consist backup file holds them
// (the same shape as the command station's tables, with their own status letters), whether the manager shows
// that file, the address it last showed, and whether the NCE USB warning has been shown this run.
#pragma once

#include "core/state/ConsistTables.h"

struct ConsistViewState {
    // BkCnstLead, BkCnstRear, BkCnstMids and sBkCnstStatus.
    ConsistTables backup;
    bool bFromBackupFile = false;
    int iLastConsist = 127;
    bool bCnstWarned = false;
};
