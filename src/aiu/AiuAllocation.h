// The current AIU allocation and how it is made current: from a file (the automatic load after connecting, the
// File menu's Auto Load, the allocation window's questions) or from the allocation window's working copy. The
// input words, state letters and per-address marks that the link's report handler reads live in the shared
// state; this object is their only writer, and it writes the back-references of the sensed turnouts and blocks.
// A file is read and checked whole before anything changes: a damaged file leaves the current allocation as it was.
#pragma once

#include "aiu/AllocationFile.h"
#include "platform/FileErrorText.h"

#include <QString>

class MessageService;
class MorvaneState;
class Settings;

// The main window's signs of the automatic load: the File menu's check mark, the toolbar picture and tip.
class AutoLoadIndicator
{
public:
    virtual ~AutoLoadIndicator() = default;
    virtual void showAutoLoad(bool on) = 0;
    virtual void setAutoLoadToolTip(const QString &tip) = 0;
};

class AiuAllocation
{
public:
    AiuAllocation(MorvaneState &state, Settings &settings);

    // Number of AIU records read by the last load (a repeated record counts again).
    int iAIUAllocCount = 0;

    // Reads and checks the file, then makes it the current allocation. With bStartAIUAuto set, success switches
    // the automatic load on and failure switches it off; bStartAIUAuto is cleared on every exit. Every failure is
    // told through `messages`. True when the file became current.
    bool LoadAIUAllocation(const QString &allocFile, MessageService &messages, AutoLoadIndicator &indicator);

    // Makes checked records current: the words, state letters, marks and back-references.
    void makeCurrent(const aiu::ParsedAllocation &records, const QString &file);
    // Makes a working copy current (the window's Load Alloc): every address and input as given.
    void makeCurrent(const std::array<qint16, aiu::kAddresses> &allocated, const aiu::AllInputs &inputs, int count,
                     const QString &file);

    // Off: flag, setting, check mark and picture; the tip goes back to its first text.
    void switchAutoLoadOff(AutoLoadIndicator &indicator, bool resetTip = true);

    static QString fileNamePart(const QString &path);
    // How the allocation's file commands word a file-layer failure.
    static FileErrorWording fileErrorWording(bool saving);

private:
    void writeInput(int aiu, int input, qint16 word);
    void reportInputsAgain();

    MorvaneState &m_ms;
    Settings &m_settings;
};
