/*
 * Runs the loaded set of mimic diagrams against the shared layout tables. It loads, saves, adds,
 * reorders, deletes and edits diagrams, rewrites cell codes from the turnout table, throws
 * turnouts from clicks, runs and station macros, and traces routes from each turnout across track
 * and link cells. The set lives in MimicState (records in MimicSet, one table row per diagram).
 * MorvaneState holds the turnout table, whose words 2 and 5 give each leg's cell location, and the
 * block table, whose on-mimic bit marks the blocks that are drawn. After any change to the set,
 * locations are rebuilt before DisplayMimicData and UpdateLayoutPaths run, because both of them
 * read those locations.
 */
#include "mimic/MimicPanel.h"
#include "link/AiuReport.h"

#include "core/MorvaneState.h"
#include "core/clsItem.h"
#include "items/AccessoryOutputs.h"
#include "mimic/CellPictures.h"
#include "mimic/MimicBlockTables.h"
#include "operate/AccessoryCommands.h"
#include "operate/OperateHost.h"
#include "items/TurnoutWord.h"

#include <QSet>

namespace {

// A cell turnout number above kLastAddress names the second leg of address number minus kLinkBase:
// 3012 is the second leg of address 12.
constexpr int kLinkBase = 3000;
constexpr int kLastAddress = 2044;
// This bit in a block's word of the block table means the block is drawn on some diagram of the
// loaded set.
constexpr quint16 kBlockOnMimic = 0x1000;

bool validAddress(int a) { return a >= 1 && a <= kLastAddress; }

// Packs a cell into one location word, with four bits each for column and row and the diagram
// number above them. Diagram 2, column 5, row 3 gives 595, and loc >> 8, (loc & 0xFF) >> 4 and loc
// & 15 recover 2, 5 and 3. Column and row must be below 16.
int location(int n, int c, int r) { return n * 256 + c * 16 + r; }

} // namespace

MimicPanel::MimicPanel(MimicState &mimic, MorvaneState &shared, QObject *parent)
    : QObject(parent), m_mimic(mimic), m_ms(shared), m_turnouts(shared),
      m_throws(shared.queue,
               [this](int turnout, bool normal) {
                   // The throw never reached the station: the diagrams, the item and its panel show it back.
                   SetTurnoutConnect(turnout, normal ? u'N' : u'R');
                   notifyPanel(turnout, normal);
               }),
      m_cellThrows(shared.queue)
{
    // Once every followed cell throw has settled, the throws that were never confirmed are
    // reported together in one signal.
    connect(&m_cellThrows, &PendingWrites::allSettled, this, [this] {
        const QStringList lines = PendingWrites::lostLines(m_cellThrows.takeLost());
        if (!lines.isEmpty())
            emit throwsNotConfirmed(lines);
    });
}

void MimicPanel::setOperate(OperateHost *host, std::function<void(int, int)> notifyPanel)
{
    m_host = host;
    m_notify = std::move(notifyPanel);
}

void MimicPanel::log(const QString &text)
{
    if (m_ms.log.bStatusLog())
        m_ms.log.trace(text);
}

quint16 MimicPanel::word(int a, int w) const
{
    // Returns word w of address a, or 0 for an address outside the table, so such addresses read
    // as having no owner, location or input.
    return a >= 0 && a < MorvaneState::Turnouts ? quint16(m_ms.turnouts().TurnoutTable[size_t(a)][size_t(w)]) : 0;
}

void MimicPanel::setPositionBit(int a, quint16 bit, bool on)
{
    // Read-modify-write of one bit of word 0; the other bits keep their values.
    m_turnouts.setPosition(a, on ? quint16(word(a, 0) | bit) : quint16(word(a, 0) & ~bit));
}

void MimicPanel::setSecondLegBit(int a, quint16 bit, bool on)
{
    m_turnouts.setSecondLegPosition(a, on ? quint16(word(a, 4) | bit) : quint16(word(a, 4) & ~bit));
}

// ---- The set ----------------------------------------------------------------------------------------------------

void MimicPanel::fillTable()
{
    // Row n of the table describes diagram n, while row 0 and the rows past the count stay empty.
    // Column 2 holds the route frame counts, two digits for normal and then two for reverse.
    for (auto &row : m_mimic.MimicTable)
        row = {};
    for (int n = 1; n <= m_mimic.lngMimicCount(); ++n)
        m_mimic.MimicTable[size_t(n)] = {m_mimic.MimicSet[size_t(n - 1)].Title, QString::number(n),
                                         QStringLiteral("0000"), QStringLiteral("A")};
}

MimicFile::ReadResult MimicPanel::LoadMimicSet(const QString &path)
{
    // A file that fails to read leaves the current set, its tables and its file name untouched.
    MimicFile::ReadResult r = MimicFile::read(path);
    if (!r.ok())
        return r;
    UnloadMimics();
    m_mimic.MimicSet = r.diagrams;
    m_mimic.sMimicSetFile = path;
    fillTable();
    for (QString &name : m_ms.blocksOwned().BlockNames)
        name.clear();
    // Blocks drawn on the new diagrams, and the first name each block is given there.
    for (const clsMimic &m : m_mimic.MimicSet)
        for (int r2 = 0; r2 < clsMimic::Size; ++r2)
            for (int c = 0; c < clsMimic::Size; ++c) {
                const int b = m.blockOf(c, r2);
                if (b == 0)
                    continue;
                m_ms.blocksOwned().BlockTable[size_t(b)] =
                    std::int16_t(quint16(m_ms.blocks().BlockTable[size_t(b)]) | kBlockOnMimic);
                // Cells are visited diagram by diagram and row by row. Of several names for one
                // block, the first non-empty one in that order wins.
                if (!m.CellBlockName(c, r2).isEmpty() && m_ms.blocks().BlockNames[size_t(b)].isEmpty())
                    m_ms.blocksOwned().BlockNames[size_t(b)] = m.CellBlockName(c, r2);
            }
    m_ms.mimicOwned().bMimicSetLoaded = true;
    // A file in an older layout counts as changed at once, so the next save writes it in the
    // current layout.
    m_ms.mimicOwned().bMimicSetChanged = r.noBlocks || r.noPaths;
    // DisplayMimicData records the turnout locations that UpdateLayoutPaths then reads, so the
    // paths are traced last.
    BuildBlockAdjacency();
    BuildBlockElements();
    for (int n = 1; n <= m_mimic.lngMimicCount(); ++n)
        DisplayMimicData(n);
    UpdateLayoutPaths();
    // With detection AIUs present, every turnout is marked not reported and full reports are
    // requested, so the new diagrams take the sensed positions and occupancy.
    if (m_ms.transfers().iNumDetAIUs != 0) {
        m_turnouts.markAllNotReported();
        forceAiuReports();
    }
    emit setReplaced();
    return r;
}

MimicFile::WriteResult MimicPanel::saveSet(const QString &path)
{
    // The occupied marks are cleared in the set held in memory, not only in the written copy, and
    // this happens whether or not the write succeeds.
    for (clsMimic &m : m_mimic.MimicSet)
        for (int r = 0; r < clsMimic::Size; ++r)
            for (int c = 0; c < clsMimic::Size; ++c)
                m.setCellBlock(c, r, m.CellBlock(c, r) & ~clsMimic::BlockOccupied);
    MimicFile::WriteResult w = MimicFile::write(path, m_mimic.MimicSet);
    // Only a successful write takes the new file name and clears the changed flag.
    if (w.ok()) {
        m_mimic.sMimicSetFile = path;
        m_ms.mimicOwned().bMimicSetChanged = false;
    }
    for (int n = 1; n <= m_mimic.lngMimicCount(); ++n)
        emit diagramChanged(n);
    return w;
}

void MimicPanel::UnloadMimics()
{
    // Leg locations are cleared as well, so no location word still points into a diagram that is
    // gone.
    m_mimic.MimicSet.clear();
    fillTable();
    m_ms.mimicOwned().bMimicSetLoaded = false;
    m_turnouts.clearLegLocations();
    for (QString &name : m_ms.blocksOwned().BlockNames)
        name.clear();
    // No block is drawn on a loaded diagram any more.
    for (auto &w : m_ms.blocksOwned().BlockTable)
        w = std::int16_t(quint16(w) & ~kBlockOnMimic);
    emit setReplaced();
}

int MimicPanel::newMimic()
{
    // Returns 0 when the set is full. Otherwise it returns the new diagram's number, one past the
    // last.
    if (m_mimic.lngMimicCount() >= MimicState::MaxMimic)
        return 0;
    const int n = m_mimic.lngMimicCount() + 1;
    clsMimic m = clsMimic::blank();
    QString title = QStringLiteral("New Layout Mimic #%1").arg(n);
    // A title that matches an existing one, case ignored, gets one '#' added, and the longer title
    // is not checked again. Row 0 is always empty and never matches.
    for (int i = 0; i < n; ++i)
        if (m_mimic.MimicTable[size_t(i)][0].compare(title, Qt::CaseInsensitive) == 0) {
            title += QLatin1Char('#');
            break;
        }
    m.Title = title;
    m.Number = std::int16_t(n);
    m.Options = 128;
    m_mimic.MimicSet.push_back(m);
    m_mimic.MimicTable[size_t(n)] = {title, QString::number(n), QStringLiteral("0000"), QStringLiteral("A")};
    m_ms.mimicOwned().bMimicSetLoaded = true;
    DisplayMimicData(n);
    emit diagramAdded(n);
    return n;
}

bool MimicPanel::reorder(const std::vector<int> &order)
{
    // order lists old numbers in their new order. An out-of-range or repeated number rejects the
    // whole order and nothing changes. Unlisted diagrams follow in their old order, so with 4
    // diagrams {3, 1} becomes {3, 1, 2, 4}.
    const int n = m_mimic.lngMimicCount();
    std::vector<int> full;
    std::vector<bool> seen(size_t(n + 1), false);
    for (int old : order) {
        if (old < 1 || old > n || seen[size_t(old)])
            return false;
        seen[size_t(old)] = true;
        full.push_back(old);
    }
    for (int old = 1; old <= n; ++old)
        if (!seen[size_t(old)])
            full.push_back(old);
    renumber(full);
    m_ms.mimicOwned().bMimicSetChanged = true;
    emit setReplaced();
    return true;
}

bool MimicPanel::deleteMimic(int d)
{
    const int n = m_mimic.lngMimicCount();
    if (d < 1 || d > n)
        return false;
    std::vector<int> kept;
    for (int old = 1; old <= n; ++old)
        if (old != d)
            kept.push_back(old);
    renumber(kept);
    // Blocks drawn only on the deleted diagram are on no diagram any more.
    for (auto &w : m_ms.blocksOwned().BlockTable)
        w = std::int16_t(quint16(w) & ~kBlockOnMimic);
    // Every bit is set again from the kept diagrams, so a block also drawn on a kept diagram stays
    // marked.
    for (const clsMimic &m : m_mimic.MimicSet)
        for (int i = 0; i < clsMimic::Cells; ++i)
            if (const int b = m.blockOf(i % clsMimic::Size, i / clsMimic::Size))
                m_ms.blocksOwned().BlockTable[size_t(b)] =
                    std::int16_t(quint16(m_ms.blocks().BlockTable[size_t(b)]) | kBlockOnMimic);
    BuildBlockAdjacency();
    BuildBlockElements();
    // Deleting the last diagram unloads the set instead of marking it changed.
    if (m_mimic.lngMimicCount() == 0)
        m_ms.mimicOwned().bMimicSetLoaded = false;
    else
        m_ms.mimicOwned().bMimicSetChanged = true;
    emit setReplaced();
    return true;
}

void MimicPanel::renumber(const std::vector<int> &kept)
{
    const int n = m_mimic.lngMimicCount();
    // newNumber maps each old number to its new one, and dropped diagrams map to 0. With 3
    // diagrams and kept {1, 3}, 1 maps to 1, 3 to 2 and 2 to 0.
    std::vector<int> newNumber(size_t(n + 1), 0);
    for (size_t i = 0; i < kept.size(); ++i)
        newNumber[size_t(kept[i])] = int(i) + 1;

    std::vector<clsMimic> set;
    for (int old : kept) {
        clsMimic m = m_mimic.MimicSet[size_t(old - 1)];
        m.Number = std::int16_t(newNumber[size_t(old)]);
        for (int r = 0; r < clsMimic::Size; ++r)
            for (int c = 0; c < clsMimic::Size; ++c) {
                // A link cell that pointed at a kept diagram follows it to its new number. A link
                // to a dropped diagram becomes 0.
                const int t = m.CellLinkMimic(c, r);
                if (t >= 1 && t <= n)
                    m.setCellLinkMimic(c, r, std::uint8_t(newNumber[size_t(t)]));
            }
        set.push_back(std::move(m));
    }
    m_mimic.MimicSet = std::move(set);
    fillTable();
    // Locations encode diagram numbers, so they are rebuilt from the renumbered set before the
    // diagrams are redrawn and the paths traced.
    rebuildTurnoutLocations();
    for (int k = 1; k <= m_mimic.lngMimicCount(); ++k)
        DisplayMimicData(k);
    UpdateLayoutPaths();
}

// ---- Edits ------------------------------------------------------------------------------------------------------

void MimicPanel::commitEdit(int n, const clsMimic &record)
{
    clsMimic *m = m_mimic.diagram(n);
    if (!m)
        return;
    *m = record;
    // The record takes slot n's number, whatever number it carried before.
    m->Number = std::int16_t(n);
    m_mimic.MimicTable[size_t(n)][0] = m->Title;
    // Blocks on the edited diagram get the on-mimic bit. This code only sets bits and never clears
    // any.
    for (int r = 0; r < clsMimic::Size; ++r)
        for (int c = 0; c < clsMimic::Size; ++c)
            if (const int b = m->blockOf(c, r))
                m_ms.blocksOwned().BlockTable[size_t(b)] =
                    std::int16_t(quint16(m_ms.blocks().BlockTable[size_t(b)]) | kBlockOnMimic);
    rebuildTurnoutLocations();
    BuildBlockAdjacency();
    BuildBlockElements();
    DisplayMimicData(n);
    UpdateLayoutPaths();
}

void MimicPanel::PropagateBlockName(int block, const QString &name)
{
    // Block 0 and numbers past the table are ignored.
    if (block <= 0 || block >= MorvaneState::Turnouts)
        return;
    m_ms.blocksOwned().BlockNames[size_t(block)] = name;
    // A diagram is announced only when at least one of its cells was actually renamed.
    for (int n = 1; n <= m_mimic.lngMimicCount(); ++n) {
        clsMimic &m = m_mimic.MimicSet[size_t(n - 1)];
        bool changed = false;
        for (int r = 0; r < clsMimic::Size; ++r)
            for (int c = 0; c < clsMimic::Size; ++c)
                if (m.blockOf(c, r) == block && m.CellBlockName(c, r) != name) {
                    m.setCellBlockName(c, r, name);
                    changed = true;
                }
        if (changed)
            emit diagramChanged(n);
    }
}

// ---- Drawing ------------------------------------------------------------------------------------------------------

void MimicPanel::DisplayMimicData(int n)
{
    clsMimic *m = m_mimic.diagram(n);
    if (!m)
        return;
    for (int r = 0; r < clsMimic::Size; ++r)
        for (int c = 0; c < clsMimic::Size; ++c) {
            const std::uint8_t e = m->CellElement(c, r);
            const int k = clsMimic::displayClass(e);
            const quint16 attr = m->CellAttrib(c, r);
            // By default the picture is the display class. Turnout cells, open-path cells and
            // classes 16 to 19 pick a variant instead.
            int picture = k;
            if (k >= 9 && k <= 12) {
                const int t = m->CellTurnout(c, r);
                // A first leg needs an owner in word 1. Its picture is 2k+12 when shown normal and
                // 2k+13 when reverse, so class 9 gives 30 or 31. A turnout cell without an owner
                // keeps picture k.
                if (t > 0 && t <= kLastAddress && word(t, 1) != 0) {
                    m_turnouts.setFirstLegLocation(t, quint16(location(n, c, r)));
                    picture = (word(t, 0) & TurnoutWord::ShownNormal) ? 2 * k + 12 : 2 * k + 13;
                } else if (t > kLastAddress && validAddress(t - kLinkBase) && word(t - kLinkBase, 1) != 0) {
                    const int u = t - kLinkBase;
                    m_turnouts.setSecondLegLocation(u, quint16(location(n, c, r)));
                    // A second leg shows the address's shown position, flipped when the turnout is
                    // inverted.
                    const bool normal = bool(word(u, 0) & TurnoutWord::ShownNormal) != bool(word(u, 0) & TurnoutWord::Inverted);
                    picture = normal ? 2 * k + 12 : 2 * k + 13;
                }
            } else if (((k >= 2 && k <= 8) || k == 13 || k == 14) && (attr & clsMimic::AttrOpenPath)) {
                // Track and link cells on an open path take the first picture of their pair.
                picture = 2 * k + 12;
            } else if (k >= 16 && k <= 19) {
                picture = k + 51;
            }
            const QString &key = CellPictures::key(picture);
            // A five-character picture key carries the codes: characters 1-2 are the element and
            // characters 3-4 the path, both in hex. Any other key leaves the cell's codes as they
            // were.
            if (key.size() == 5) {
                m->setCellElement(c, r, std::uint8_t(key.mid(1, 2).toUInt(nullptr, 16)));
                m->setCellPath(c, r, std::uint8_t(key.mid(3, 2).toUInt(nullptr, 16)));
            }
        }
    emit diagramChanged(n);
}

void MimicPanel::BuildBlockAdjacency()
{
    mimicblocks::buildAdjacency(m_mimic, m_ms.blocksOwned().BlockWestAdj, m_ms.blocksOwned().BlockEastAdj);
}

void MimicPanel::BuildBlockElements() { mimicblocks::buildElements(m_mimic, m_ms.blocksOwned().BlockElements); }

void MimicPanel::rebuildTurnoutLocations()
{
    // Every leg location is cleared and then set again from the whole set. Cells whose turnout has
    // no owner in word 1 are skipped.
    m_turnouts.clearLegLocations();
    for (int n = 1; n <= m_mimic.lngMimicCount(); ++n) {
        const clsMimic &m = m_mimic.MimicSet[size_t(n - 1)];
        for (int r = 0; r < clsMimic::Size; ++r)
            for (int c = 0; c < clsMimic::Size; ++c) {
                if (!clsMimic::isTurnout(m.CellElement(c, r)))
                    continue;
                const int t = m.CellTurnout(c, r);
                if (validAddress(t) && word(t, 1) != 0)
                    m_turnouts.setFirstLegLocation(t, quint16(location(n, c, r)));
                else if (validAddress(t - kLinkBase) && word(t - kLinkBase, 1) != 0)
                    m_turnouts.setSecondLegLocation(t - kLinkBase, quint16(location(n, c, r)));
            }
    }
}

void MimicPanel::UpdateBlockDetect(int block)
{
    if (block <= 0 || block >= MorvaneState::Turnouts)
        return;
    // The cells draw their block's occupancy from the block table: every diagram holding the block repaints.
    for (int n = 1; n <= m_mimic.lngMimicCount(); ++n) {
        const clsMimic &m = m_mimic.MimicSet[size_t(n - 1)];
        bool shown = false;
        for (int i = 0; i < clsMimic::Cells && !shown; ++i) {
            const int c = i % clsMimic::Size, r = i / clsMimic::Size;
            shown = m.blockOf(c, r) == block && clsMimic::showsOccupancy(m.CellElement(c, r));
        }
        if (shown)
            emit diagramChanged(n);
    }
}

void MimicPanel::MimicRefresh()
{
    for (int n = 1; n <= m_mimic.lngMimicCount(); ++n)
        DisplayMimicData(n);
    UpdateLayoutPaths();
    // Reports are requested only while the link is connected.
    if (m_ms.transfers().iNumDetAIUs != 0 && m_ms.link().bConnected)
        forceAiuReports();
}

// The next two reports of every detected AIU apply all of its inputs: its first-report marker is cleared, as a
// forced report of an unchanged input word would otherwise carry no changed input.
void MimicPanel::forceAiuReports()
{
    clearAiuReportMarks(m_ms);
    if (m_forceAiu)
        m_forceAiu(2 * m_ms.transfers().iNumDetAIUs);
}

MimicPanel::CellAction MimicPanel::operateCell(int n, int c, int r)
{
    // The checks run in order: link cells open their link, non-turnout cells do nothing, cells
    // marked italic are thrown by hand, and a disconnected link refuses the click before anything
    // changes.
    const clsMimic *m = m_mimic.diagram(n);
    if (!m || !clsMimic::inGrid(c, r))
        return CellAction::None;
    const std::uint8_t e = m->CellElement(c, r);
    if (clsMimic::isLink(e))
        return CellAction::Link;
    if (!clsMimic::isTurnout(e))
        return CellAction::None;
    if (m->CellAttrib(c, r) & clsMimic::AttrItalic)
        return CellAction::Manual;
    if (!m_ms.link().bConnected)
        return CellAction::NotConnected;
    // Locations are rebuilt first, so moveCell can find the clicked cell even after edits.
    rebuildTurnoutLocations();
    int t = m->CellTurnout(c, r);
    // 'F' flips the turnout. t is passed by reference and comes back as the table address, so a
    // second-leg number such as 3012 is described as turnout 0012. The serial followed is the one
    // set for t's command, or 0 if no command was queued.
    const QChar set = UpdateTurnoutState(t, u'F', 0, 0);
    m_cellThrows.follow(m_lastSerial, t,
                        QStringLiteral("Turnout %1 %2")
                            .arg(t, 4, 10, QLatin1Char('0'))
                            .arg(set == u'N' ? QStringLiteral("Normal") : QStringLiteral("Reverse")));
    return CellAction::Operated;
}

void MimicPanel::aiuReportApplied(const AiuReportEffects &effects)
{
    // Reports change nothing on screen while no set is loaded.
    if (!m_ms.mimic().bMimicSetLoaded)
        return;
    for (int block : effects.blocks)
        UpdateBlockDetect(block);
    for (int t : effects.turnouts) {
        UpdateChangedTODirn(t);
        UpdateChangedTOPath(t);
    }
}

// ---- Turnouts ------------------------------------------------------------------------------------------------------

void MimicPanel::recomputeMismatch(int a)
{
    // The mismatch bit is set while the commanded and shown positions differ. A second leg's own
    // bits are compared only when the address has one.
    const quint16 w0 = word(a, 0);
    setPositionBit(a, TurnoutWord::Mismatch, bool(w0 & TurnoutWord::CommandedNormal) != bool(w0 & TurnoutWord::ShownNormal));
    if (w0 & TurnoutWord::SecondLeg) {
        const quint16 w4 = word(a, 4);
        setSecondLegBit(a, TurnoutWord::Leg2Mismatch, bool(w4 & TurnoutWord::Leg2Commanded) != bool(w4 & TurnoutWord::Leg2Shown));
    }
}

// An unsensed address shows what it was commanded: its state bit, its owner's output byte and list column.
void MimicPanel::showPosition(int a, bool normal)
{
    setPositionBit(a, TurnoutWord::ShownNormal, normal);
    m_turnouts.setStateBit(a, normal);
    // Word 1 holds the owning item's number, counted from 1, and the low three bits of word 0 give
    // the output. Output 5, for example, sets or clears bit 0x20 of the item's low function byte.
    const int owner = word(a, 1);
    if (owner <= 0 || !m_host)
        return;
    clsItem *item = m_host->item(owner - 1);
    if (!item)
        return;
    const int o = word(a, 0) & 7;
    const std::uint8_t f = item->FunctionsLow();
    item->setFunctionsLow(normal ? std::uint8_t(f | (1u << o)) : std::uint8_t(f & ~(1u << o)));
    m_host->setListCell(QStringLiteral("L%1").arg(owner), QStringLiteral("Funct 1-8"),
                        AccessoryCommands::outputColumn(item->FunctionsLow(), AccessoryOutputs::of(*item).count));
    m_host->markAccessoryStatusChanged();
}

void MimicPanel::notifyPanel(int a, bool normal)
{
    const int owner = word(a, 1);
    // The panel gets the owner and a position code of twice the low four bits of word 0, plus 1
    // for reverse, so output 3 reversed gives 7.
    if (owner > 0 && m_notify)
        m_notify(owner, 2 * (word(a, 0) & 0x0F) + (normal ? 0 : 1));
}

QChar MimicPanel::updateTurnoutState(int turnout, QChar direction)
{
    // Works on a copy, so the caller's number is not rewritten to the table address.
    return UpdateTurnoutState(turnout, direction, 0, 0);
}

QChar MimicPanel::UpdateTurnoutState(int &turnout, QChar direction, int row, int col)
{
    // This is reset first because callers read m_lastSerial as the serial of this call's own
    // command, with 0 meaning no command was queued.
    m_lastSerial = 0;
    log(QStringLiteral("UpdateTurnoutState - TO=%1").arg(turnout));
    bool leg2 = false;
    bool normal;
    int t = turnout;
    // For a second-leg number, 'F' toggles the leg's own commanded bit, and the leg's position
    // becomes the address's position through the inverted flag.
    if (turnout > kLastAddress) {
        t = turnout - kLinkBase;
        // An address outside 1..kLastAddress changes nothing and only echoes 'R' or 'N' back.
        if (!validAddress(t))
            return direction == u'R' ? u'R' : u'N';
        leg2 = true;
        const bool inverted = word(t, 0) & TurnoutWord::Inverted;
        if (direction == u'F') {
            setSecondLegBit(t, TurnoutWord::Leg2Commanded, !(word(t, 4) & TurnoutWord::Leg2Commanded));
            normal = word(t, 4) & TurnoutWord::Leg2Commanded;
        } else {
            normal = direction != u'R';
        }
        if (inverted)
            normal = !normal;
    } else {
        if (!validAddress(t))
            return direction == u'R' ? u'R' : u'N';
        // 'F' flips the commanded bit, and any direction other than 'R' means normal.
        if (direction == u'F')
            normal = !(word(t, 0) & TurnoutWord::CommandedNormal);
        else
            normal = direction != u'R';
        leg2 = word(t, 0) & TurnoutWord::SecondLeg;
    }
    turnout = t;
    // w0 is read before the commanded bit changes, so it still holds the position before the throw
    // for m_throws and for the link test below.
    const quint16 w0 = word(t, 0);
    const bool inverted = w0 & TurnoutWord::Inverted;
    setPositionBit(t, TurnoutWord::CommandedNormal, normal);
    // The second leg is commanded to normal XOR inverted.
    if (leg2)
        setSecondLegBit(t, TurnoutWord::Leg2Commanded, normal != inverted);
    recomputeMismatch(t);

    bool redraw = false;
    // With word 3 zero the address is unsensed and is shown as commanded at once. For a second
    // leg, the low 10 bits of word 4 being zero play the same part.
    if (word(t, 3) == 0) {
        showPosition(t, normal);
        redraw = true;
    }
    if (leg2 && (word(t, 4) & 0x3FF) == 0) {
        setSecondLegBit(t, TurnoutWord::Leg2Shown, word(t, 4) & TurnoutWord::Leg2Commanded);
        redraw = true;
    }
    // The mismatch is recomputed again because the shown bits may have just changed.
    recomputeMismatch(t);

    // A linked first leg drives a partner whose address is in the low 11 bits of word 4. The
    // partner always goes normal when LinkAlwaysNormal is set, and otherwise takes this position,
    // flipped when inverted. A link to itself or to an invalid address is skipped.
    if ((w0 & TurnoutWord::Linked) && !(w0 & TurnoutWord::SecondLeg)) {
        const int l = word(t, 4) & 0x7FF;
        if (validAddress(l) && l != t) {
            const bool q = (w0 & TurnoutWord::LinkAlwaysNormal) ? true : (inverted ? !normal : normal);
            const bool linkedBefore = word(l, 0) & TurnoutWord::CommandedNormal;
            setPositionBit(l, TurnoutWord::CommandedNormal, q);
            if (const auto cmd = AccessoryCommands::output(l, q))
                m_throws.thrown(GenCmdPkt(*cmd, l, q ? u'N' : u'R', 0, 0).serial, l, q, linkedBefore);
            if (word(l, 3) == 0) {
                showPosition(l, q);
                redraw = true;
            }
            recomputeMismatch(l);
            notifyPanel(l, q);
        }
    }
    notifyPanel(t, normal);
    if (const auto cmd = AccessoryCommands::output(t, normal)) {
        m_lastSerial = GenCmdPkt(*cmd, t, normal ? u'N' : u'R', row, col).serial;
        m_throws.thrown(m_lastSerial, t, normal, w0 & TurnoutWord::CommandedNormal);
    }
    // Directions are redrawn only when a shown position changed and a set is loaded.
    if (redraw && m_ms.mimic().bMimicSetLoaded)
        UpdateTurnoutDirns();
    return normal ? u'N' : u'R';
}

void MimicPanel::SetTurnoutConnect(int turnout, QChar direction)
{
    // Sets a position without queuing any command; the table, the shown position of unsensed legs,
    // the colours and both leg cells follow it. A second leg is handled when the address is either
    // linked or has a second leg.
    if (!validAddress(turnout))
        return;
    const bool normal = direction != u'R';
    setPositionBit(turnout, TurnoutWord::CommandedNormal, normal);
    const quint16 w0 = word(turnout, 0);
    const bool leg2 = w0 & (TurnoutWord::Linked | TurnoutWord::SecondLeg);
    if (leg2)
        setSecondLegBit(turnout, TurnoutWord::Leg2Commanded, normal != bool(w0 & TurnoutWord::Inverted));
    if ((word(turnout, 3) & 0x3FF) == 0)
        showPosition(turnout, normal);
    if (leg2 && (word(turnout, 4) & 0x3FF) == 0)
        setSecondLegBit(turnout, TurnoutWord::Leg2Shown, word(turnout, 4) & TurnoutWord::Leg2Commanded);
    if (m_ms.mimic().bMimicSetLoaded)
        UpdateTurnoutDirns();
    recomputeMismatch(turnout);
    // The cells move after the mismatch is recomputed, so their red numbers agree with it. The
    // second-leg cell holds the number address + kLinkBase and takes the position flipped when
    // inverted.
    moveCell(word(turnout, 2), turnout, normal, word(turnout, 0) & TurnoutWord::Mismatch);
    if (leg2 && word(turnout, 5) != 0)
        moveCell(word(turnout, 5), turnout + kLinkBase, normal != bool(w0 & TurnoutWord::Inverted),
                 word(turnout, 4) & TurnoutWord::Leg2Mismatch);
}

QueueResult MimicPanel::GenCmdPkt(const QByteArray &command, int turnout, QChar direction, int row, int col)
{
    // The command is queued whatever the address. Only valid addresses move their cells, and the
    // queue's result is returned as it is.
    const QueueResult q = m_ms.queue.GenCmdPkt(command, turnout, row, col);
    log(QStringLiteral("GenCmdPkt - T%1 %2").arg(turnout).arg(direction));
    if (!validAddress(turnout))
        return q;
    const bool normal = direction == u'N';
    moveCell(word(turnout, 2), turnout, normal, word(turnout, 0) & TurnoutWord::Mismatch);
    if ((word(turnout, 0) & TurnoutWord::SecondLeg) && word(turnout, 5) != 0) {
        const bool inverted = word(turnout, 0) & TurnoutWord::Inverted;
        moveCell(word(turnout, 5), turnout + kLinkBase, normal != inverted, word(turnout, 4) & TurnoutWord::Leg2Mismatch);
    }
    return q;
}

QueueResult MimicPanel::runAccessory(const QByteArray &command, int turnout, QChar direction, int row, int col)
{
    if (!validAddress(turnout))
        return GenCmdPkt(command, turnout, direction, row, col);
    // The turnout table takes the position too, so that the diagrams and the next click start from where the
    // run left the turnout; the linked turnouts a click would also throw are left alone.
    const bool before = word(turnout, 0) & TurnoutWord::CommandedNormal;
    SetTurnoutConnect(turnout, direction);
    const QueueResult q = GenCmdPkt(command, turnout, direction, row, col);
    // A command that was not queued is followed with serial 0.
    m_throws.thrown(q.queued ? q.serial : 0, turnout, direction != u'R', before);
    return q;
}

void MimicPanel::showStationMacro(quint64 serial, const std::vector<std::pair<int, QChar>> &turnouts)
{
    // Nothing is queued here. Each valid turnout takes its position in the table and on the
    // diagrams, and is followed under the one serial given together with its commanded position
    // before.
    for (const auto &[turnout, direction] : turnouts) {
        if (!validAddress(turnout))
            continue;
        const bool before = word(turnout, 0) & TurnoutWord::CommandedNormal;
        SetTurnoutConnect(turnout, direction);
        m_throws.thrown(serial, turnout, direction != u'R', before);
    }
}

// Sets the position of the turnout cell at a location word. The cell must still hold that turnout: a location
// that no longer matches the diagram changes nothing.
void MimicPanel::moveCell(int loc, int expectTurnout, bool normal, bool red)
{
    if (loc == 0)
        return;
    // The word is unpacked the same way location() packs it.
    const int n = loc >> 8, c = (loc & 0xFF) >> 4, r = loc & 15;
    clsMimic *m = m_mimic.diagram(n);
    if (!m || !clsMimic::isTurnout(m->CellElement(c, r)) || m->CellTurnout(c, r) != expectTurnout)
        return;
    const std::uint8_t e = m->CellElement(c, r);
    // Bits 4 and 8 of the element code hold the drawn position: normal sets 4 and clears 8, and
    // reverse does the opposite, so 0x98 thrown normal becomes 0x94.
    m->setCellElement(c, r, normal ? std::uint8_t((e | 4) & ~8) : std::uint8_t((e | 8) & ~4));
    const quint16 a = m->CellAttrib(c, r);
    m->setCellAttrib(c, r, red ? quint16(a | clsMimic::AttrRedNumber) : quint16(a & ~clsMimic::AttrRedNumber));
    // The path code is reshaped from the new element code, and then the routes from this leg are
    // traced again.
    updateTurnoutConnect(n, c, r);
    UpdateTurnoutPaths(expectTurnout > kLinkBase ? expectTurnout - kLinkBase : expectTurnout,
                       expectTurnout > kLinkBase);
    emit diagramChanged(n);
}

void MimicPanel::updateTurnoutConnect(int n, int c, int r)
{
    clsMimic *m = m_mimic.diagram(n);
    if (!m || !clsMimic::isTurnout(m->CellElement(c, r)))
        return;
    m->setCellPath(c, r, clsMimic::shapePath(m->CellElement(c, r)));
    emit diagramChanged(n);
}

// ---- Paths ---------------------------------------------------------------------------------------------------------

void MimicPanel::UpdateTurnoutPaths(int turnout, bool leg2)
{
    if (!validAddress(turnout) || word(turnout, 1) == 0)
        return;
    log(QStringLiteral("UpdateTurnoutPaths - TO=%1").arg(turnout));
    // Only addresses with an owner are traced. Word 5 holds the second leg's location and word 2
    // the first leg's.
    const int loc = word(turnout, leg2 ? 5 : 2);
    const int m0 = loc >> 8;
    const clsMimic *m = m_mimic.diagram(m0);
    if (!m)
        return;
    const int c0 = (loc & 0xFF) >> 4, r0 = loc & 15;
    const std::uint8_t e = m->CellElement(c0, r0);
    if (!clsMimic::isTurnout(e))
        return;
    const std::uint8_t p = m->CellPath(c0, r0);
    const int hi = e >> 4;
    // The walk goes east from elements whose high nibble is A or C, and west from all others.
    const int dir = (hi == 0xA || hi == 0xC) ? 1 : -1;
    QList<int> touched;
    // Each nibble of the path code gives one branch's row as 2 minus the nibble: nibble 2 stays on
    // the same row, 1 moves one row down and 3 one row up. Path 0x21 walks mark 1 along row r0 and
    // mark 2 from row r0 + 1.
    walk(m0, c0 + dir, r0 + 2 - (p >> 4), dir, 1, touched);
    walk(m0, c0 + dir, r0 + 2 - (p & 15), dir, 2, touched);
    for (int n : touched)
        emit diagramChanged(n);
}

// Walks along track from (c, r) of diagram m, marking each track cell, until a cell that stops the walk, the
// grid's edge or a link that leads nowhere. Every cell is visited once at most, so a circuit of link cells ends.
void MimicPanel::walk(int m, int c, int r, int dir, std::uint8_t mark, QList<int> &touched)
{
    QSet<int> visited;
    // WalkBound caps the steps. visited is kept per walk and keyed by the full location, so the
    // same cell position on different diagrams counts separately.
    for (int step = 0; step < WalkBound; ++step) {
        if (!clsMimic::inGrid(c, r))
            return;
        clsMimic *d = m_mimic.diagram(m);
        if (!d)
            return;
        const int here = location(m, c, r);
        if (visited.contains(here))
            return;
        visited.insert(here);
        const std::uint8_t e = d->CellElement(c, r);
        if (clsMimic::isTrack(e)) {
            // Mark 1 sets bit 0x01 and clears 0x02 of the element code, and mark 2 does the
            // opposite. A cell that already carries the mark does not count as touched.
            const std::uint8_t marked = mark == 1 ? std::uint8_t((e | 1) & ~2) : std::uint8_t((e | 2) & ~1);
            if (marked != e) {
                d->setCellElement(c, r, marked);
                if (!touched.contains(m))
                    touched.append(m);
            }
            const std::uint8_t p = d->CellPath(c, r);
            // Going east the next row comes from the low nibble, and going west from the high one,
            // by the same 2-minus-nibble rule.
            r = dir > 0 ? r + 2 - (p & 15) : r + 2 - (p >> 4);
            c += dir;
            continue;
        }
        if (!clsMimic::isLink(e))
            return;
        const QString text = d->CellText(c, r);
        const int target = d->CellLinkMimic(c, r);
        const clsMimic *t = m_mimic.diagram(target);
        // A link cell continues the walk only if it has a name and its target diagram exists.
        if (text.isEmpty() || !t)
            return;
        bool found = false;
        // The far end is the first link cell on the target with the same text, searched column by
        // column. Its element code sets the new direction, east below 0xF0 and west otherwise, and
        // the walk resumes from the cell beyond it.
        for (int tc = 0; tc < clsMimic::Size && !found; ++tc)
            for (int tr = 0; tr < clsMimic::Size && !found; ++tr)
                if (clsMimic::isLink(t->CellElement(tc, tr)) && t->CellText(tc, tr) == text) {
                    found = true;
                    dir = t->CellElement(tc, tr) < 0xF0 ? 1 : -1;
                    m = target;
                    c = tc + dir;
                    r = tr;
                }
        if (!found)
            return;
    }
}

void MimicPanel::UpdateLayoutPaths()
{
    log(QStringLiteral("UpdateLayoutPaths"));
    // Every address with a location on an active diagram has both of its legs traced again.
    for (int a = 1; a < MorvaneState::Turnouts; ++a) {
        if (word(a, 2) != 0 && m_mimic.active(word(a, 2) >> 8))
            UpdateTurnoutPaths(a, false);
        if (word(a, 5) != 0 && m_mimic.active(word(a, 5) >> 8))
            UpdateTurnoutPaths(a, true);
    }
}

void MimicPanel::UpdateChangedTOPath(int turnout)
{
    log(QStringLiteral("UpdateChangedTOPath - TO=%1").arg(turnout));
    // Accepts a second-leg number too, and traces both legs of its address.
    const int a = turnout > kLinkBase ? turnout - kLinkBase : turnout;
    if (!validAddress(a))
        return;
    if (word(a, 2) != 0 && m_mimic.active(word(a, 2) >> 8))
        UpdateTurnoutPaths(a, false);
    if (word(a, 5) != 0 && m_mimic.active(word(a, 5) >> 8))
        UpdateTurnoutPaths(a, true);
}

void MimicPanel::updateMimicDirns(int n, int c, int r, bool red)
{
    clsMimic *m = m_mimic.diagram(n);
    if (!m || !clsMimic::isTurnout(m->CellElement(c, r)))
        return;
    const quint16 attr = m->CellAttrib(c, r);
    if (attr & clsMimic::AttrItalic) {
        // A turnout thrown by hand shows what its input senses: the cell's codes say only what it showed before,
        // so the diagram is drawn again from the turnout table and every route traced again.
        updateTurnoutConnect(n, c, r);
        const int t = m->CellTurnout(c, r);
        UpdateTurnoutPaths(t > kLinkBase ? t - kLinkBase : t, t > kLinkBase);
        DisplayMimicData(n);
        UpdateLayoutPaths();
        return;
    }
    // Otherwise only the red-number attribute changes, and the diagram is announced only if it
    // actually changed.
    const quint16 now = red ? quint16(attr | clsMimic::AttrRedNumber) : quint16(attr & ~clsMimic::AttrRedNumber);
    if (now != attr) {
        m->setCellAttrib(c, r, now);
        emit diagramChanged(n);
    }
}

void MimicPanel::UpdateTurnoutDirns()
{
    log(QStringLiteral("UpdateTurnoutDirns"));
    // A plain NCE USB link without memory access never shows red. Otherwise a number is red while
    // its commanded and shown positions differ, and both legs take the same colour.
    const bool plain = m_ms.link().bNCEUSB && !m_ms.link().bUSBMemAccess;
    for (int a = 1; a < MorvaneState::Turnouts; ++a) {
        const int loc = word(a, 2);
        if (loc == 0 || !m_mimic.active(loc >> 8))
            continue;
        const quint16 w0 = word(a, 0);
        const bool red = !plain && bool(w0 & TurnoutWord::CommandedNormal) != bool(w0 & TurnoutWord::ShownNormal);
        updateMimicDirns(loc >> 8, (loc & 0xFF) >> 4, loc & 15, red);
        const int loc2 = word(a, 5);
        if ((w0 & TurnoutWord::SecondLeg) && loc2 != 0)
            updateMimicDirns(loc2 >> 8, (loc2 & 0xFF) >> 4, loc2 & 15, red);
    }
}

void MimicPanel::UpdateChangedTODirn(int turnout)
{
    log(QStringLiteral("UpdateChangedTODirn - TO=%1").arg(turnout));
    if (!validAddress(turnout))
        return;
    const int loc = word(turnout, 2);
    if (loc == 0 || !m_mimic.active(loc >> 8))
        return;
    // Manual turnouts are coloured the other way round: red while the positions agree. A mismatch
    // is answered by marking the commanded position normal and not colouring it. The lambda runs
    // once for each leg, so the second call sees any bit the first one set.
    auto colour = [&] {
        if (m_ms.link().bNCEUSB && !m_ms.link().bUSBMemAccess)
            return false;
        const quint16 w0 = word(turnout, 0);
        if (!(w0 & TurnoutWord::Manual))
            return bool(w0 & TurnoutWord::CommandedNormal) != bool(w0 & TurnoutWord::ShownNormal);
        if (w0 & TurnoutWord::Mismatch) {
            setPositionBit(turnout, TurnoutWord::CommandedNormal, true);
            return false;
        }
        return true;
    };
    updateMimicDirns(loc >> 8, (loc & 0xFF) >> 4, loc & 15, colour());
    const int loc2 = word(turnout, 5);
    if ((word(turnout, 0) & TurnoutWord::SecondLeg) && loc2 != 0)
        updateMimicDirns(loc2 >> 8, (loc2 & 0xFF) >> 4, loc2 & 15, colour());
}

// ---- Route frames
// ----------------------------------------------------------------------------------------------------

void MimicPanel::setRouteFrameCounts(int n, int normal, int reverse)
{
    // n must name a row of the table. Counts of 3 normal and 12 reverse are stored as "0312".
    if (n < 1 || n >= int(m_mimic.MimicTable.size()))
        return;
    // Two digits each: beyond 99 frames of a colour the count stays at 99.
    m_mimic.MimicTable[size_t(n)][2] = QStringLiteral("%1%2")
                                           .arg(qMin(normal, 99), 2, 10, QLatin1Char('0'))
                                           .arg(qMin(reverse, 99), 2, 10, QLatin1Char('0'));
}

std::pair<int, int> MimicPanel::routeFrameCounts(int n) const
{
    if (n < 1 || n >= int(m_mimic.MimicTable.size()))
        return {0, 0};
    const QString &c = m_mimic.MimicTable[size_t(n)][2];
    // Reads the two two-digit counts back. Digits that do not parse give 0, and an n outside the
    // table gives {0, 0}.
    return {c.left(2).toInt(), c.mid(2, 2).toInt()};
}
