// What the link keeps beside the shared state object: the systems the last search found, the Select
// Connection list, the texts read when the port opened, and what the status bar, the caption and the progress
// label show of the link.
#pragma once

#include "link/FoundSystem.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

enum class Lamp { Red, Yellow, Green };

// The last program/verify answer of the server, for CV programming to read.
struct ProgramVerifyResult {
    bool bPrgVfyReply = false; // an answer has arrived; the reader clears it
    bool bPrgVfyFail = false;  // not acknowledged, or its tag is not the one expected
    bool bPrgVfyAck = false;
    quint8 byPrgVfyValue = 0; // the CV value read back
    quint8 byReplyTag = 0;    // the tag of the command answered
    quint8 byExpectTag = 0;   // set by the sender: the tag the answer must carry
};

struct LinkState {
    QString selSystem;
    QString nceSoftVer;
    QString comPortNo;
    QString comBaudRate;
    bool reconnectPending = false;

    // Found systems, entries 1-4, and the Select Connection list.
    std::array<std::optional<FoundSystem>, 5> found;
    QStringList availSystems; // system texts, "NCE PowerCab - COM 04 - USB I/F 7.3.3"
    int sysNotFoundCount = 0;
    int checkedSystem = 0; // the Select Connection entry last chosen, 0 none
    int openEntry = 0;     // the entry the server reported open last, 0 none

    int emStState = 0;
    ProgramVerifyResult programVerify;

    // Status bar: panel 4 the station, panel 5 the kind of system, panel 6 the port; and the caption.
    Lamp stationLamp = Lamp::Red;
    QString stationTip = QStringLiteral("Not Connected");
    QString systemPicture = QStringLiteral("imgUSBRed");
    QString systemTip = QStringLiteral("Not Connected");
    Lamp portLamp = Lamp::Red;
    QString portTip = QStringLiteral("Not Connected");
    QString caption = QStringLiteral(" Morvane - No NCE System Connected");
    QString progressText;
};
