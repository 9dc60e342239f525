// The mimic panel's own state: the diagrams of the loaded set, the table of diagram rows, the set's file and
// the one-click modes. Created by the program and passed by reference; each test builds a fresh one. The
// turnout and block tables stay in the shared state, where the item list and the AIU reports keep them too.
#pragma once

#include "mimic/clsMimic.h"

#include <QString>

#include <array>
#include <vector>

class MimicState
{
public:
    static constexpr int MaxMimic = 32;

    // Diagram n (1-32) is MimicSet[n - 1]; its key in the set is n - 1.
    std::vector<clsMimic> MimicSet;
    // Row n for diagram n: title, number, route highlight counts ("0000"), "A" while the diagram is in the set.
    std::array<std::array<QString, 4>, 64> MimicTable;
    QString sMimicSetFile;

    bool bOneClickMode = false, bEditMimicMode = false, bFindRouteMode = false;
    // The windows count as hidden: Display Mimic's first entry offers "Show All".
    bool bMimicsHidden = true;

    int lngMimicCount() const { return int(MimicSet.size()); }
    clsMimic *diagram(int n) { return n >= 1 && n <= lngMimicCount() ? &MimicSet[size_t(n - 1)] : nullptr; }
    const clsMimic *diagram(int n) const { return n >= 1 && n <= lngMimicCount() ? &MimicSet[size_t(n - 1)] : nullptr; }
    bool active(int n) const { return n >= 1 && n < 64 && MimicTable[size_t(n)][3] == QLatin1String("A"); }
};
