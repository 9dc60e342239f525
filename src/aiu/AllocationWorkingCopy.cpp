/*
 * Holds the allocation window's editable copy: per address the words, names, highlight marks and
 * selected input, kept apart from the shared current allocation until makeCurrent hands it over.
 * It is filled from the current allocation by loadFromCurrent, or from parsed files by open and
 * merge. It is edited one input at a time through storeEntry, setBlock and the move methods, and
 * gives file text through saveText. Most edits go through markChanged, which sets the shared
 * bAIUAllocChanged flag and enables saving; open, saved and loadFromCurrent clear the flag. Labels
 * and colours are derived from the same tables.
 */
#include "aiu/AllocationWorkingCopy.h"

#include "aiu/AiuAllocation.h"
#include "core/MorvaneState.h"
#include "core/TextFormat.h"

#include <QRegularExpression>

using aiu::kAddresses;
using aiu::kBlockKind;
using aiu::kInputs;

namespace {

// Colours are written as the system's colour values, blue in the high byte.
QColor bgr(quint32 v) { return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)); }


// Pads to two digits: 5 gives 05.
QString twoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// Typed entries are narrower than the file allows: turnouts 0-2044 or 3001-5044, blocks 0-2047.
bool turnoutAccepted(int v) { return v < 2045 || (v >= 3001 && v <= 5044); }
bool blockAccepted(int v) { return v <= 2047; }

} // namespace

AllocationWorkingCopy::AllocationWorkingCopy(MorvaneState &state) : m_ms(state) {}

// bgr takes red from the low byte, so 0x01FFFF gives red 255, green 255, blue 1.
QColor AllocationWorkingCopy::markColour(Mark m)
{
    switch (m) {
    case Mark::Selected:
        return bgr(0x01FFFF);
    case Mark::Changed:
        return bgr(0xCCCCFF);
    case Mark::ChangedSelected:
        return bgr(0x66CCFF);
    case Mark::Plain:
        break;
    }
    return bgr(0xFFFFFF);
}

// Names are looked up by the word's number in the shared name tables; when none is found, the rule
// picks a not-found text or an empty one, some rules only when the mimic set or item list is
// loaded.
QString AllocationWorkingCopy::describe(qint16 word, NameRule rule) const
{
    const int n = aiu::wordNumber(word);
    auto name = [](const QString &s) { return s.trimmed(); };
    const QString notInList = QStringLiteral("Not Found in Item List");
    if (aiu::isBlockWord(word)) {
        const QString found = n < MorvaneState::Turnouts ? name(m_ms.blocks().BlockNames[size_t(n)]) : QString();
        // A found name, or block number 0, is returned as it stands, with no not-found text.
        if (!found.isEmpty() || n == 0)
            return found;
        switch (rule) {
        case NameRule::Opening:
            return m_ms.mimic().bMimicSetLoaded ? QStringLiteral("Not Named in Mimic Set") : QString();
        case NameRule::Edit:
            return QStringLiteral("Not Found in Mimic Set");
        case NameRule::AfterOpen:
            return m_ms.mimic().bMimicSetLoaded ? QStringLiteral("Not Found in Mimic Set") : QString();
        case NameRule::AfterMerge:
            return {};
        }
    }
    if (n == 0)
        return {};
    // While editing, numbers from 3000 are linked; the other rules take every number from 2048 as
    // linked, so 2048-2999 gives a negative index and no name. 3005 looks up link name 5.
    const bool linked = rule == NameRule::Edit ? n >= 3000 : n >= 2048;
    const int index = linked ? n - 3000 : n;
    // Numbers no entry can make (only a damaged file brings them) have no name.
    const QString found =
        index >= 0 && index < MorvaneState::Turnouts
            ? name(linked ? m_ms.turnouts().LinkNames[size_t(index)] : m_ms.turnouts().OutputNames[size_t(index)])
            : QString();
    if (!found.isEmpty())
        return found;
    switch (rule) {
    case NameRule::Opening:
    case NameRule::Edit:
        return notInList;
    case NameRule::AfterOpen:
        return m_ms.items().bItemListLoaded ? notInList : QString();
    case NameRule::AfterMerge:
        break;
    }
    return {};
}

QString AllocationWorkingCopy::fileLabel(const QString &path, int limit)
{
    QString text = QLatin1Char(' ') + AiuAllocation::fileNamePart(path);
    // Keeps the first 10 and the last 26 characters around three dots, 39 in all, so the end of
    // the file name stays visible.
    if (text.size() > limit)
        text = text.left(10) + QStringLiteral("...") + text.right(26);
    return text;
}

void AllocationWorkingCopy::selectFirstShown()
{
    // The remembered address when it has an allocation, else the lowest allocated one, else the remembered one.
    const int last =
        m_ms.aiu().iLastAIUAlloc >= 0 && m_ms.aiu().iLastAIUAlloc < kAddresses ? m_ms.aiu().iLastAIUAlloc : 0;
    int show = last;
    if (ViewAllocated[size_t(last)] == 0) {
        for (int a = 0; a < kAddresses; ++a)
            if (ViewAllocated[size_t(a)] != 0) {
                show = a;
                break;
            }
    }
    iSelAIU = show;
    // Addresses 0 and 1 cannot be selected, so showing either leaves no cell selected.
    cellSelected = show > 1;
}

void AllocationWorkingCopy::loadFromCurrent()
{
    // Every table is replaced from the shared state, names are looked up again and each address's
    // first input is marked selected.
    for (int a = 0; a < kAddresses; ++a) {
        ViewCurrentInput[size_t(a)] = 0;
        ViewAllocated[size_t(a)] = m_ms.aiu().AIUAllocated[size_t(a)];
        for (int i = 0; i < kInputs; ++i) {
            const qint16 w = m_ms.aiu().AIUInputs[size_t(a)][size_t(i)];
            ViewInputs[size_t(a)][size_t(i)] = w;
            ViewInputNames[size_t(a)][size_t(i)] = describe(w, NameRule::Opening);
            ViewInputColours[size_t(a)][size_t(i)] = i == 0 ? Mark::Selected : Mark::Plain;
        }
    }
    // Nothing changed, no file opened in the window and nothing saved; saving and merging start
    // disabled.
    bAddrInUse = bFileOpened = bViewSaved = false;
    m_ms.aiuOwned().bAIUAllocChanged = false;
    saveEnabled = mergeLoadEnabled = false;
    selectFirstShown();
    sViewFile.clear();
    fileLabelAlert = false;
    if (m_ms.aiu().bAIUAllocLoaded) {
        sViewFile = m_ms.aiu().sAIUAllocFile;
        lblFileView = fileLabel(sViewFile, 40);
        lblAllocLoaded = QStringLiteral("Loaded as Current ");
    } else {
        lblFileView = QStringLiteral("No AIU Allocation File Loaded");
        lblAllocLoaded = QStringLiteral("  ");
    }
}

QColor AllocationWorkingCopy::cellBack(int a) const
{
    // Addresses 0 and 1 are always drawn in one fixed near-black.
    if (a <= 1)
        return bgr(0x010101);
    const clsNCECab &cab = m_ms.cabs().CabList[size_t(a)];
    const bool allocated = ViewAllocated[size_t(a)] != 0;
    quint32 c = 0xFFFFFF;
    // A detected cab of type d, a detected cab of another type (split by whether the address is
    // allocated), an undetected allocated address and a free one each get a colour. The bold form
    // swaps it for a stronger one, and white becomes 0x01FFFF.
    if (cab.Detected())
        c = cab.CabType() == QLatin1String("d") ? 0xFFCC99 : allocated ? 0x66CCFF : 0x999999;
    else if (allocated)
        c = 0xCCCCFF;
    if (cellBold(a)) {
        switch (c) {
        case 0xFFCC99:
            c = 0xFF6633;
            break;
        case 0xCCCCFF:
            c = 0x3301EE;
            break;
        case 0x999999:
            c = 0x666666;
            break;
        case 0x66CCFF:
            c = 0x0366FF;
            break;
        default:
            c = 0x01FFFF;
        }
    }
    return bgr(c);
}

QColor AllocationWorkingCopy::cellText(int a) const
{
    if (a <= 1)
        return Qt::white;
    const QColor back = cellBack(a);
    // White text on the grey of an unallocated address whose detected cab is not of type d, and on
    // every bold background except 0x01FFFF.
    const bool white = back == bgr(0x999999) || (cellBold(a) && back != bgr(0x01FFFF));
    return white ? Qt::white : Qt::black;
}

AllocationWorkingCopy::Mark AllocationWorkingCopy::shownMark(int input) const
{
    const Mark m = ViewInputColours[size_t(iSelAIU)][size_t(input)];
    const bool current = ViewCurrentInput[size_t(iSelAIU)] == input;
    // The current input always shows a selected mark, changed or not; any other input shows
    // without one.
    if (current)
        return m == Mark::Plain || m == Mark::Selected ? Mark::Selected : Mark::ChangedSelected;
    if (m == Mark::Selected)
        return Mark::Plain;
    if (m == Mark::ChangedSelected)
        return Mark::Changed;
    return m;
}

QString AllocationWorkingCopy::numberText(int input) const
{
    return TextFormat::Zeros(aiu::wordNumber(ViewInputs[size_t(iSelAIU)][size_t(input)]), 4);
}

bool AllocationWorkingCopy::changed() const { return m_ms.aiu().bAIUAllocChanged; }

// Addresses 0 and 1, out-of-range ones, and any address while a cab deallocation runs are refused
// with nothing changed.
bool AllocationWorkingCopy::selectAddress(int address)
{
    if (address <= 1 || address >= kAddresses || m_ms.link().bCabDeAlloc)
        return false;
    // The previous address's selected input loses its highlight, keeping whether it was changed.
    Mark &prev = ViewInputColours[size_t(iSelAIU)][size_t(ViewCurrentInput[size_t(iSelAIU)])];
    prev = prev == Mark::ChangedSelected || prev == Mark::Changed ? Mark::Changed : Mark::Plain;
    iSelAIU = address;
    cellSelected = true;
    const clsNCECab &cab = m_ms.cabs().CabList[size_t(address)];
    // An address counts as in use when a cab of a type other than d is detected on it.
    bAddrInUse = cab.Detected() && cab.CabType() != QLatin1String("d");
    return true;
}

void AllocationWorkingCopy::SelectInput(int input)
{
    const int s = ViewCurrentInput[size_t(iSelAIU)];
    Mark &old = ViewInputColours[size_t(iSelAIU)][size_t(s)];
    // The previous input keeps only whether it was changed.
    old = shownMark(s) == Mark::ChangedSelected ? Mark::Changed : Mark::Plain;
    Mark &now = ViewInputColours[size_t(iSelAIU)][size_t(input)];
    now = now == Mark::Changed || now == Mark::ChangedSelected ? Mark::ChangedSelected : Mark::Selected;
    ViewCurrentInput[size_t(iSelAIU)] = input;
}

// An empty box counts as 0000; a longer text keeps its last four characters, so 12345 is read as
// 2345.
QString AllocationWorkingCopy::normalise(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("0000");
    return text.size() > 4 ? text.right(4) : text;
}

AllocationWorkingCopy::Refusal AllocationWorkingCopy::checkTyped(int input, const QString &text, bool block)
{
    bool ok = false;
    const QString t = normalise(text);
    const int v = t.toInt(&ok);
    const bool digits = ok && !t.contains(QRegularExpression(QStringLiteral("[^0-9]")));
    const Refusal kind = block ? Refusal::Block : Refusal::Turnout;
    // The same bounds as turnoutAccepted: a turnout in 2045-3000 or over 5044 is refused, e.g.
    // 2046, and the refusal also clears the input.
    if (!digits || (block ? v > 2047 : (v >= 2045 && v <= 3000) || v > 5044)) {
        clearInput(input);
        return kind;
    }
    return Refusal::None;
}

void AllocationWorkingCopy::clearInput(int input)
{
    ViewInputs[size_t(iSelAIU)][size_t(input)] = 0;
    ViewInputNames[size_t(iSelAIU)][size_t(input)].clear();
}

void AllocationWorkingCopy::markChanged()
{
    m_ms.aiuOwned().bAIUAllocChanged = true;
    // The changed label shows only when the window holds a file opened from disk.
    if (bFileOpened) {
        lblAllocLoaded = QStringLiteral("Allocation Changed");
        fileLabelAlert = true;
    }
    saveEnabled = true;
}

AllocationWorkingCopy::Refusal AllocationWorkingCopy::storeEntry(int input, const QString &text, bool block)
{
    const QString t = normalise(text);
    bool ok = false;
    const int v = t.toInt(&ok);
    const bool digits = ok && !t.contains(QRegularExpression(QStringLiteral("[^0-9]")));
    if (!digits || !(block ? blockAccepted(v) : turnoutAccepted(v))) {
        clearInput(input);
        return block ? Refusal::Block : Refusal::Turnout;
    }
    // Block 0 is stored without the kind bit, like an unused turnout input. A non-zero number
    // marks the address allocated, but entering 0 never clears it.
    const qint16 word = block && v != 0 ? qint16(v | kBlockKind) : qint16(v);
    ViewInputs[size_t(iSelAIU)][size_t(input)] = word;
    ViewInputNames[size_t(iSelAIU)][size_t(input)] = v == 0 ? QString() : describe(word, NameRule::Edit);
    if (v != 0)
        ViewAllocated[size_t(iSelAIU)] = qint16(iSelAIU);
    ViewInputColours[size_t(iSelAIU)][size_t(input)] = Mark::ChangedSelected;
    markChanged();
    // Moves the selection to the next input, wrapping from index 13 back to 0.
    SelectInput((input + 1) % kInputs);
    return Refusal::None;
}

void AllocationWorkingCopy::setBlock(int input, bool ticked)
{
    SelectInput(input);
    qint16 &w = ViewInputs[size_t(iSelAIU)][size_t(input)];
    int n = aiu::wordNumber(w);
    if (ticked) {
        // A number above 2047, such as linked turnout 3005, cannot be a block, so ticking it gives
        // an unused block, 0x2000; turnout 120 becomes block 120.
        if ((w & 0x1FFF) > 2047)
            n = 0;
        w = qint16(n | kBlockKind);
    } else {
        // Unticking an unused plain input changes nothing and is not counted as a change.
        if (n == 0 && !aiu::isBlockWord(w))
            return;
        w = qint16(n); // unticking an unused input of block kind leaves an unused turnout input
    }
    ViewInputNames[size_t(iSelAIU)][size_t(input)] = describe(w, NameRule::Edit);
    ViewInputColours[size_t(iSelAIU)][size_t(input)] = Mark::ChangedSelected;
    markChanged();
}

void AllocationWorkingCopy::moveInput(bool up)
{
    const size_t a = size_t(iSelAIU);
    const int s = ViewCurrentInput[a];
    // The selected input swaps with its neighbour, wrapping: up from index 0 swaps with index 13.
    // The selection follows the moved input.
    const int t = up ? (s + kInputs - 1) % kInputs : (s + 1) % kInputs;
    std::swap(ViewInputs[a][size_t(s)], ViewInputs[a][size_t(t)]);
    std::swap(ViewInputNames[a][size_t(s)], ViewInputNames[a][size_t(t)]);
    std::swap(ViewInputColours[a][size_t(s)], ViewInputColours[a][size_t(t)]);
    ViewCurrentInput[a] = t;
    markChanged();
}

AllocationWorkingCopy::MoveResult AllocationWorkingCopy::moveAiu(int target)
{
    const int s = iSelAIU;
    if (target < 0 || target >= kAddresses)
        return MoveResult::Unchanged;
    // Target 0 clears the address: no cab is checked and nothing is copied. Any other target with
    // a detected cab not of type d is refused before anything changes.
    if (target != 0) {
        const clsNCECab &cab = m_ms.cabs().CabList[size_t(target)];
        if (cab.Detected() && cab.CabType() != QLatin1String("d"))
            return MoveResult::CabInUse;
    }
    // Onto itself: copying and then clearing would lose every input.
    if (target == s)
        return MoveResult::Unchanged;
    // Copies words, names and marks, then resets the source with its input 0 marked selected.
    for (int i = 0; i < kInputs; ++i) {
        if (target != 0) {
            ViewInputs[size_t(target)][size_t(i)] = ViewInputs[size_t(s)][size_t(i)];
            ViewInputNames[size_t(target)][size_t(i)] = ViewInputNames[size_t(s)][size_t(i)];
            ViewInputColours[size_t(target)][size_t(i)] = ViewInputColours[size_t(s)][size_t(i)];
        }
        ViewInputs[size_t(s)][size_t(i)] = 0;
        ViewInputNames[size_t(s)][size_t(i)].clear();
        ViewInputColours[size_t(s)][size_t(i)] = i == 0 ? Mark::Selected : Mark::Plain;
    }
    ViewAllocated[size_t(s)] = 0;
    m_ms.aiuOwned().bAIUAllocChanged = true;
    saveEnabled = true;
    if (target == 0) {
        cellSelected = false;
        return MoveResult::Cleared;
    }
    ViewAllocated[size_t(target)] = qint16(target);
    iSelAIU = target;
    cellSelected = true;
    return MoveResult::Moved;
}

void AllocationWorkingCopy::readRecords(const aiu::ParsedAllocation &file, bool merging)
{
    // Only non-zero words are written. When merging, a record's unused inputs keep what the copy
    // already had; a repeated address lets later non-zero words override earlier ones.
    for (const aiu::AllocationRecord &r : file.records) {
        for (int i = 0; i < kInputs; ++i)
            if (r.words[size_t(i)] != 0)
                ViewInputs[size_t(r.address)][size_t(i)] = r.words[size_t(i)];
        ViewAllocated[size_t(r.address)] = qint16(r.address);
        // Only an open counts records, and a repeated address counts twice.
        if (!merging)
            ++iViewAIUCount;
    }
    const NameRule rule = merging ? NameRule::AfterMerge : NameRule::AfterOpen;
    // Names of every address are rebuilt, not only those the file touched, under the open or merge
    // rule.
    for (int a = 0; a < kAddresses; ++a)
        for (int i = 0; i < kInputs; ++i)
            ViewInputNames[size_t(a)][size_t(i)] = describe(ViewInputs[size_t(a)][size_t(i)], rule);
    selectFirstShown();
    const int show = iSelAIU;
    const clsNCECab &cab = m_ms.cabs().CabList[size_t(show)];
    bAddrInUse = cellSelected && cab.Detected() && cab.CabType() != QLatin1String("d") && ViewAllocated[size_t(show)];
    // Compares the shared current file with sViewFile, so open and merge set sViewFile before
    // calling here.
    lblAllocLoaded = !m_ms.aiu().bAIUAllocLoaded             ? QStringLiteral("No Alloc File Loaded")
                     : m_ms.aiu().sAIUAllocFile == sViewFile ? QStringLiteral("Loaded as Current ")
                                                             : QStringLiteral("Not Currently Loaded");
    lblFileView = fileLabel(sViewFile, 38);
    fileLabelAlert = false;
    bFileOpened = true;
}

void AllocationWorkingCopy::open(const aiu::ParsedAllocation &file, const QString &path)
{
    sViewFile = path;
    bAddrInUse = false;
    for (int a = 0; a < kAddresses; ++a) {
        ViewCurrentInput[size_t(a)] = 0;
        ViewAllocated[size_t(a)] = 0;
        for (int i = 0; i < kInputs; ++i) {
            ViewInputs[size_t(a)][size_t(i)] = 0;
            ViewInputNames[size_t(a)][size_t(i)].clear();
            ViewInputColours[size_t(a)][size_t(i)] = i == 0 ? Mark::Selected : Mark::Plain;
        }
    }
    iViewAIUCount = 0;
    // The tables were emptied first, so an open replaces rather than combines; the changed flag is
    // cleared only after readRecords.
    readRecords(file, false);
    m_ms.aiuOwned().bAIUAllocChanged = false;
    mergeLoadEnabled = true;
}

void AllocationWorkingCopy::merge(const aiu::ParsedAllocation &file, const QString &path)
{
    sViewFile = path;
    bAddrInUse = false;
    readRecords(file, true);
    // A merge leaves the result unsaved: changed is set, saving enabled, and sViewFile now names
    // the merged file.
    m_ms.aiuOwned().bAIUAllocChanged = true;
    saveEnabled = true;
}

std::variant<QByteArray, aiu::Duplicate> AllocationWorkingCopy::saveText(bool shutDown) const
{
    // At shutdown the duplicate check is skipped, so text is always produced; otherwise the first
    // duplicate comes back in place of text.
    if (!shutDown)
        if (const auto d = aiu::findDuplicate(ViewAllocated, ViewInputs))
            return *d;
    return aiu::encodeAllocation(ViewAllocated, ViewInputs);
}

void AllocationWorkingCopy::saved(const QString &path)
{
    m_ms.aiuOwned().bAIUAllocChanged = false;
    // Only allocated addresses have their changed marks turned back into plain or selected ones.
    for (int a = 0; a < kAddresses; ++a) {
        if (ViewAllocated[size_t(a)] == 0)
            continue;
        for (Mark &m : ViewInputColours[size_t(a)])
            m = m == Mark::Changed ? Mark::Plain : m == Mark::ChangedSelected ? Mark::Selected : m;
    }
    sViewFile = path;
    lblFileView = fileLabel(path, 38);
    fileLabelAlert = false;
    lblAllocLoaded = QStringLiteral("File Saved ");
    bViewSaved = true;
}

void AllocationWorkingCopy::makeCurrent(AiuAllocation &allocation)
{
    // Passes iViewAIUCount, which only an open sets in this file; merges and edits leave it as it
    // was.
    allocation.makeCurrent(ViewAllocated, ViewInputs, iViewAIUCount, sViewFile);
    lblAllocLoaded = QStringLiteral("Loaded as Current ");
    bViewSaved = false;
}

QString AllocationWorkingCopy::duplicateMessage(const aiu::Duplicate &d)
{
    // Numbers take four digits, inputs and addresses two: linked turnout 3005 on input 3 of AIU 5
    // and input 1 of AIU 12 reads Turnout 3005, Input 03 of AIU 05 and Input 01 of AIU 12.
    return (d.block ? QStringLiteral("  Track Block ") : QStringLiteral("  Turnout ")) + TextFormat::Zeros(d.number, 4) +
           QStringLiteral(" is allocated   ") + TextFormat::CrLf + QStringLiteral("     to Input ") + twoDigits(d.firstInput) +
           QStringLiteral(" of AIU ") + twoDigits(d.firstAddress) + TextFormat::CrLf + QStringLiteral("   and Input ") +
           twoDigits(d.secondInput) + QStringLiteral(" of AIU ") + twoDigits(d.secondAddress) + TextFormat::CrLf + TextFormat::CrLf +
           QStringLiteral("Delete one of these allocations before any    ") + TextFormat::CrLf +
           QStringLiteral("further Save of the AIU Allocation List       ");
}
