// The help topic of every window: the number F1 opens (a page "topic-<n>.html" of the help folder). The numbers
// of 400 and up are the windows' own help context numbers; the small ones are ours, for windows that have none.
#pragma once

#include <array>

namespace HelpTopic {

inline constexpr int Contents = 0;
inline constexpr int GettingStarted = 1;
inline constexpr int MainWindow = 2;
inline constexpr int EmergencyStop = 3;
inline constexpr int FindItem = 10;
inline constexpr int ListProperties = 11;
inline constexpr int Throttle = 12;
inline constexpr int LocoTracking = 13;
inline constexpr int StationSetup = 14;
inline constexpr int CabSetup = 15;
inline constexpr int MacroRange = 16;
inline constexpr int AiuAllocation = 17;
inline constexpr int FactoryReset = 18;
inline constexpr int CabRange = 19;
inline constexpr int ComboData = 20;
inline constexpr int FoundSystems = 21;
inline constexpr int MimicReorder = 22;
inline constexpr int CommandLog = 23;
inline constexpr int RawCommand = 24;
inline constexpr int MemoryAccess = 25;
inline constexpr int MemoryWatch = 26;
inline constexpr int MemoryDump = 27;
inline constexpr int CheckUpdate = 28;
inline constexpr int UpdateDetails = 29;
inline constexpr int Support = 30;
inline constexpr int Backups = 31;
inline constexpr int DiagnosticsMenu = 32;
inline constexpr int CabAllocation = 33;

inline constexpr int CvIdentity = 451;
inline constexpr int CvConfig = 452;
inline constexpr int CvBlankItem = 453;
inline constexpr int CvValueEditor = 454;
inline constexpr int CvSpeed = 461;
inline constexpr int CvFunctions = 462;
inline constexpr int CvPages = 463;
inline constexpr int CvSusi = 464;
inline constexpr int CvVerify = 466;
inline constexpr int CvProgram = 467;
inline constexpr int UserAlert = 470;
inline constexpr int CvConsist = 471;
inline constexpr int CvAccessory = 481;
inline constexpr int CvProgramAccessory = 483;
inline constexpr int AccessoryOperate = 484;
inline constexpr int AccessorySetup = 485;
inline constexpr int MacroAccessory = 487;
inline constexpr int MacroLink = 489;
inline constexpr int CvLightIt = 492;
inline constexpr int CvManualAccessory = 493;
inline constexpr int MimicDiagram = 501;
inline constexpr int MimicSelection = 502;
inline constexpr int MimicRoute = 505;
inline constexpr int Consists = 513;
inline constexpr int Print = 520;

// Every topic that has a page of its own.
inline constexpr std::array kAll = {GettingStarted,
                                    MainWindow,
                                    EmergencyStop,
                                    FindItem,
                                    ListProperties,
                                    Throttle,
                                    LocoTracking,
                                    StationSetup,
                                    CabSetup,
                                    MacroRange,
                                    AiuAllocation,
                                    FactoryReset,
                                    CabRange,
                                    ComboData,
                                    FoundSystems,
                                    MimicReorder,
                                    CommandLog,
                                    RawCommand,
                                    MemoryAccess,
                                    MemoryWatch,
                                    MemoryDump,
                                    CvIdentity,
                                    CvConfig,
                                    CvBlankItem,
                                    CvValueEditor,
                                    CvSpeed,
                                    CvFunctions,
                                    CvPages,
                                    CvSusi,
                                    CvVerify,
                                    CvProgram,
                                    UserAlert,
                                    CvConsist,
                                    CvAccessory,
                                    CvProgramAccessory,
                                    AccessoryOperate,
                                    AccessorySetup,
                                    MacroAccessory,
                                    MacroLink,
                                    CvLightIt,
                                    CvManualAccessory,
                                    MimicDiagram,
                                    MimicSelection,
                                    MimicRoute,
                                    Consists,
                                    Print,
                                    CheckUpdate,
                                    UpdateDetails,
                                    Support,
                                    Backups,
                                    DiagnosticsMenu,
                                    CabAllocation};

} // namespace HelpTopic
