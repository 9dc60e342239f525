// The state of the link to the command station: connection, found systems, tick counters, the start-up chain,
// the cab and AIU scan and the status-bar lamps. Owned by the main window's state and passed in.
#pragma once

#include "link/FoundSystem.h"

#include <QString>
#include <array>
#include <optional>

enum class Lamp { Red, Yellow, Green };

struct LinkState {
    // Connection.
    bool systemFound = false;
    bool connected = false;
    bool nceStarted = false;       // the station has reported itself active
    bool portConnected = false;    // the chosen system's port is open
    bool nceUsb = false;
    bool usbMemAccess = false;
    int usbSoftVer = 0;
    int usbConfig = 0;
    int systemType = 0;            // 0 none or USB interface, 1 PowerCab, 2 SB5, 3 DCC Twin, 8 PowerPro
    QString systemName = QStringLiteral("No System Found");
    QString nceVersion = QStringLiteral("=====");
    QString selSystem;
    QString nceSoftVer;
    QString comPortNo;
    QString comBaudRate;
    bool sysScanWait = false;
    bool connectMsgOpen = false;
    bool connectTried = false;
    bool reconnectPending = false;

    // Found systems, entries 1-4, and the Select Connection list.
    std::array<std::optional<FoundSystem>, 5> found;
    QStringList availSystems;      // captions "01 NCE PowerCab - COM 04 - USB I/F 7.3.3"
    int sysNotFoundCount = 0;

    // Tick.
    int cmndCount = 0;
    int linkCount = 0;
    bool shutDown = false;
    bool pollSuspended = false;
    bool emStopActive = false;
    bool statusLog = false;        // trace switch

    // Start-up and after-connect chain.
    bool startReadsDone = false;
    bool startLoadsDue = false;
    bool startupDone = false;
    bool startListLoading = false;
    bool loadComboSyst = false;
    bool comboRestored = false;
    bool comboAutoLoad = false;
    bool manComboRest = false;
    bool loadNCECnst = false;
    bool loadedCnst = false;
    bool updateChecked = false;
    bool autoLoadAIU = false;
    bool autoLoadMimics = false;
    int startupGrace = 4;

    // Cab and AIU scan.
    bool cabAutoPoll = true;
    bool waitCabPoll = false;
    bool cabScanDone = false;
    bool cabDataRead = false;
    bool nceCabRescan = true;
    bool userNCECabScan = true;
    bool cabStatusAuto = false;
    bool nceCabs = false;
    bool aiuReportForced = false;
    bool cabScanStarted = false;
    bool dccTwinRead = false;
    bool monitorScan = false;
    int pollCount = 0;
    int scanStep = 1;
    int scanPageIndex = 0;
    int cabScanCount = 0;
    int numDetCabs = 0;
    int numDetAIUs = 0;
    quint8 nextCabPage = 0x89;
    std::array<quint8, 64> cabScanPages{};
    std::array<quint8, 64> detCabList{};
    std::array<quint8, 64> detAIUList{};

    // Emergency stop and track power.
    bool trackPowerOn = true;
    bool emStopFailed = false;
    int emStState = 0;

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
