// The start-up steps of the operator's program that need no window: the instance limit with its bookkeeping in
// section Start, the item-list folder and the demonstration files, the settings read in their order, and the
// choice of the start-up item list. The main window applies the results to its controls.
#pragma once

#include "platform/OpResult.h"

#include <QString>
#include <QStringList>
#include <array>

class InstanceSlots;
class Settings;

class Startup
{
public:
    static const QString kTitleStart; // every main window caption begins with these ten characters
    static const QStringList kDemoFiles;
    static const std::array<int, 10> kDefaultColWidths;

    struct Admission {
        bool refused = false;
        int iInstanceNo = 0; // 1 or 2
        bool first = false;  // the first instance: deletes the old logs and ends stale servers
    };
    // The instance limit: Main/Command reset, the slots claimed and counted, Start bookkeeping written.
    // A refused start writes InstLock "1" and holds no slot.
    static Admission admit(Settings &settings, InstanceSlots &instanceSlots, qint64 handle);
    static QString refusedTitle();
    static QString refusedMessage();

    // The exit path's part: Instances counted down ("0" InstLock when none remain), the handle key cleared.
    static void releaseInstance(Settings &settings, int instanceNo);

    // Creates "<documents>/Morvane Item Lists" when missing and copies each demonstration file that is not there
    // yet from the first of `exampleDirs` that holds it; an existing copy is never replaced.
    struct Folders {
        QString itemListDir;
        QStringList problems; // files that could not be copied
    };
    static Folders prepareItemListDir(const QString &documentsDir, const QStringList &exampleDirs);

    // The settings read at start-up, in their order, with their defaults.
    struct Values {
        int InstLock = 0;
        QString LastListDir;
        bool AutoLoadItemList = false;
        bool mimicsCascade = true; // Start/ShowMimics exactly "Cascade"
        bool AutoLoadMimics = false;
        bool ComboLoadAuto = false;
        int LastCabAlloc = 2;
        int LastAIUAlloc = 0;
        bool AIULoadAuto = false;
        std::array<int, 10> ColWidth{};
        int WindowState = 0;
        int Left = 300, Top = 150, Width = 11400, Height = 8940;
        bool CabStatusAuto = false;
        int ViewType = 3;
        int SortKey = 0;
        int SortOrder = 0;
        bool Sorted = false;
        bool NoShow = false;
        QStringList mru;
        QString LastListFile;

        // The recent files as the item list keeps them: the newest eight, newest first, each path once (the
        // keys hold the oldest first).
        QStringList recentFiles() const;
        int listWidthTwips() const;
        int iArrangeBy() const { return Sorted ? SortKey + 1 : 0; }
    };
    // Reads every start-up setting; on a first run (List/AutoDef 0) writes AutoDef "1" and CabStatusAuto "0".
    static Values readSettings(Settings &settings, const QString &itemListDir);

    // The start-up item list: the command-line argument, else with auto-load on the last list (the tutorial
    // demonstration list when none is recorded). Only a name ending ".itl" or ".ita" (exact case) is opened.
    struct StartList {
        QString path;          // empty: nothing is opened
        bool fromDemo = false; // the tutorial demonstration list
    };
    static StartList chooseStartList(const QStringList &arguments, bool autoLoadList, const QString &lastListFile,
                                     const QString &itemListDir);
    // Trims, drops one double quote at each end, and keeps the name only when it ends ".itl" or ".ita".
    static QString itemListArgument(const QString &argument);
};
