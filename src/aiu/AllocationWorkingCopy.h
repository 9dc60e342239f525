// The allocation window's working copy: the 64 addresses with their 14 input words, descriptions and colour
// marks, the selected address and input, and every edit (typed entries, the Blk boxes, moving inputs and whole
// AIUs, opening, merging and saving files). The window only shows it; nothing here reaches the current allocation
// until makeCurrent, nor a file until the window writes saveText.
#pragma once

#include "aiu/AllocationFile.h"

#include <QColor>
#include <QString>

#include <array>
#include <variant>

class AiuAllocation;
class MorvaneState;

class AllocationWorkingCopy
{
public:
    enum class Mark { Plain, Selected, Changed, ChangedSelected };
    enum class Refusal { None, Turnout, Block };
    enum class MoveResult { Moved, Cleared, Unchanged, CabInUse };

    explicit AllocationWorkingCopy(MorvaneState &state);

    // Takes the current allocation (the window's opening) and chooses the address to show.
    void loadFromCurrent();

    // ---- what the window shows ----
    std::array<qint16, aiu::kAddresses> ViewAllocated{};
    aiu::AllInputs ViewInputs{};
    std::array<std::array<QString, aiu::kInputs>, aiu::kAddresses> ViewInputNames;
    std::array<std::array<Mark, aiu::kInputs>, aiu::kAddresses> ViewInputColours{};
    std::array<int, aiu::kAddresses> ViewCurrentInput{};
    int iSelAIU = 0;
    bool cellSelected = false; // no cell shows selected for 00 and 01, or after a move to 00
    bool bFileOpened = false, bAddrInUse = false, bViewSaved = false;
    QString sViewFile;
    int iViewAIUCount = 0;
    // The labels and buttons that follow the edits.
    QString lblFileView, lblAllocLoaded;
    bool fileLabelAlert = false; // lblFileView pink: the file shown was changed in the window
    bool saveEnabled = false, mergeLoadEnabled = false;

    // The colour a grid cell shows, selected or not (colours as the window paints them).
    QColor cellBack(int address) const;
    QColor cellText(int address) const;
    bool cellBold(int address) const { return cellSelected && address == iSelAIU; }
    // The colour both boxes of an input show for the address shown.
    Mark shownMark(int input) const;
    static QColor markColour(Mark m);
    // The number box's text: the word without its kind bit, four digits.
    QString numberText(int input) const;
    bool isBlock(int input) const { return aiu::isBlockWord(ViewInputs[size_t(iSelAIU)][size_t(input)]); }
    bool changed() const;

    // ---- edits ----
    // A grid click: false for 00 and 01, which cannot be chosen.
    bool selectAddress(int address);
    void SelectInput(int input);
    // The check after each key: the refusal for the box's text, if any (the input is then cleared).
    Refusal checkTyped(int input, const QString &text, bool block);
    // Stores what was typed (or pasted) into an input; a refusal clears the input.
    Refusal storeEntry(int input, const QString &text, bool block);
    void setBlock(int input, bool ticked);
    void moveInput(bool up);
    MoveResult moveAiu(int target);

    // ---- files ----
    void open(const aiu::ParsedAllocation &file, const QString &path);
    void merge(const aiu::ParsedAllocation &file, const QString &path);
    // The file's text, or the first input allocated twice (ignored during the program's exit).
    std::variant<QByteArray, aiu::Duplicate> saveText(bool shutDown) const;
    void saved(const QString &path);
    void makeCurrent(AiuAllocation &allocation);

    // Normalised box text: empty "0000", longer than four characters its last four.
    static QString normalise(const QString &text);
    static QString duplicateMessage(const aiu::Duplicate &d);
    // " name", shortened to its first ten characters, "..." and its last 26 when longer than `limit`.
    static QString fileLabel(const QString &path, int limit);

private:
    enum class NameRule { Opening, Edit, AfterOpen, AfterMerge };
    QString describe(qint16 word, NameRule rule) const;
    // The address a view opens on is selected.
    void selectFirstShown();
    void markChanged();
    void clearInput(int input);
    void readRecords(const aiu::ParsedAllocation &file, bool merging);

    MorvaneState &m_ms;
};
