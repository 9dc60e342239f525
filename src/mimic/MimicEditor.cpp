#include "mimic/MimicEditor.h"

#include "core/MorvaneState.h"
#include "mimic/MimicPanel.h"
#include "items/TurnoutWord.h"

namespace {

constexpr quint16 kPanelAttrs = clsMimic::AttrBold | clsMimic::AttrOpenPath | clsMimic::AttrShowBlock;

// Where turnout `t` is drawn in the set other than at (n, c, r): the diagram number, or 0.
int placedElsewhere(const MimicState &set, const clsMimic &edited, int n, int c, int r, int t)
{
    for (int d = 1; d <= set.lngMimicCount(); ++d) {
        const clsMimic &m = d == n ? edited : set.MimicSet[size_t(d - 1)];
        for (int row = 0; row < clsMimic::Size; ++row)
            for (int col = 0; col < clsMimic::Size; ++col)
                if (clsMimic::isTurnout(m.CellElement(col, row)) && m.CellTurnout(col, row) == t &&
                    !(d == n && col == c && row == r))
                    return d;
    }
    return 0;
}

// Whether the diagram's window is shown is the window's, not an edit: a step put back keeps it.
void keepWindowState(int n, clsMimic &state, const MimicState &set)
{
    if (const clsMimic *now = set.diagram(n))
        state.Shown = now->Shown;
}

} // namespace

MimicEditor::MimicEditor(MimicPanel &panel, MimicEditorState &state) : m_panel(panel), m_state(state) {}

void MimicEditor::stored(int n)
{
    if (const clsMimic *m = m_panel.state().diagram(n))
        m_state.undo.store(n, *m);
    m_panel.shared().mimicOwned().bMimicSetChanged = true;
}

MimicEditor::AcceptResult MimicEditor::acceptEdit(int n, const MimicCellEdit &edit)
{
    AcceptResult result;
    const clsMimic *current = m_panel.state().diagram(n);
    if (!current)
        return result;
    if (!edit.bEditChanged) {
        m_panel.DisplayMimicData(n);
        return result;
    }
    const MorvaneState &tables = m_panel.shared();
    const CellEditFields &f = edit.f;
    const int c = edit.col(), r = edit.row();
    clsMimic m = *current;

    if (!f.title.isEmpty())
        m.Title = f.title.left(MimicCellEdit::TitleLimit);

    quint16 attr = m.CellAttrib(c, r) & ~kPanelAttrs;
    if (f.bold)
        attr |= clsMimic::AttrBold;
    if (f.openPath)
        attr |= clsMimic::AttrOpenPath;
    if (f.showBlk)
        attr |= clsMimic::AttrShowBlock;

    const int e = f.entry;
    const int b = qBound(0, edit.blockNumber(), MorvaneState::Turnouts - 1);
    const QString desc = f.desc.left(MimicCellEdit::DescLimit);
    const QString blockName = b != 0 ? f.blockName.left(MimicCellEdit::BlockNameLimit) : QString();
    if (e <= 8 || e == 15) {
        m.setCellTurnout(c, r, 0);
        m.setCellText(c, r, desc);
        m.setCellBlock(c, r, std::uint16_t(b));
        m.setCellBlockName(c, r, blockName);
    } else if (e <= 12) {
        m.setCellTurnout(c, r, 0);
        m.setCellText(c, r, QString());
        m.setCellBlock(c, r, std::uint16_t(b));
        m.setCellBlockName(c, r, blockName);
    } else if (e <= 14) {
        m.setCellTurnout(c, r, 0);
        m.setCellText(c, r, desc);
    } else {
        m.setCellTurnout(c, r, 0);
        m.setCellText(c, r, QString());
        m.setCellBlock(c, r, 0);
        m.setCellBlockName(c, r, QString());
    }

    const QString &key = MimicCellEdit::entryKey(e);
    std::uint8_t element = std::uint8_t(key.mid(1, 2).toUInt(nullptr, 16));
    if (e >= 2 && e <= 8 && f.openPath)
        element |= 0x01;
    if (e >= 9 && e <= 12) {
        const int t = edit.turnoutNumber();
        const bool leg1 = t >= 1 && t <= 2044;
        const bool leg2 = t >= 3001 && t <= 5044;
        if (leg1 || leg2) {
            const int k = leg1 ? t : t - 3000;
            const quint16 w0 = quint16(tables.turnouts().TurnoutTable[size_t(k)][0]);
            const quint16 w4 = quint16(tables.turnouts().TurnoutTable[size_t(k)][4]);
            if (const int d = placedElsewhere(m_panel.state(), m, n, c, r, t)) {
                result.message =
                    EditMessage{QStringLiteral("Duplicate Turnout Address"),
                                QStringLiteral("Turnout with this Address is already placed on Mimic   \r\n<%1>\r\n\r\n"
                                               "Please change Address, or delete Turnout from    \r\nrelevant Mimic "
                                               "before replacing on this diagram   ")
                                    .arg(m_panel.state().MimicTable[size_t(d)][0])};
            } else {
                m.setCellTurnout(c, r, std::int16_t(t));
                const bool normal = leg1 ? (w0 & TurnoutWord::ShownNormal) : (w4 & TurnoutWord::Leg2Shown);
                element |= normal ? 0x04 : 0x08;
                if (leg1)
                    attr =
                        (w0 & TurnoutWord::Manual) ? quint16(attr | clsMimic::AttrItalic) : quint16(attr & ~clsMimic::AttrItalic);
            }
        }
    }
    m.setCellAttrib(c, r, attr);
    m.setCellElement(c, r, element);
    m.setCellPath(c, r, clsMimic::shapePath(element));
    m.setCellLinkMimic(c, r, std::uint8_t(edit.linkTarget()));

    m_panel.commitEdit(n, m);
    if (b != 0 && blockName != tables.blocks().BlockNames[size_t(b)])
        m_panel.PropagateBlockName(b, blockName);
    stored(n);
    result.applied = true;
    return result;
}

MimicPasteCellData MimicEditor::cellData(const MimicCellEdit &edit)
{
    MimicPasteCellData d;
    d.element = edit.f.entry;
    d.text = edit.f.desc;
    d.openPathEnabled = edit.f.openPathEnabled;
    d.openPath = edit.f.openPath;
    d.boldEnabled = edit.f.boldEnabled;
    d.bold = edit.f.bold;
    d.linkEntry = edit.f.linkIndex;
    return d;
}

void MimicEditor::copyCell(const MimicCellEdit &edit) { m_state.clipboard.copyCell(cellData(edit)); }

MimicEditor::AcceptResult MimicEditor::cutCell(int n, MimicCellEdit &edit)
{
    copyCell(edit);
    CellEditFields &f = edit.f;
    f.entry = 1;
    f.turnAddr = f.blockNum = QStringLiteral("0000");
    f.desc.clear();
    f.blockName.clear();
    f.showBlk = f.showBlkEnabled = false;
    f.openPath = f.openPathEnabled = false;
    f.boldEnabled = true;
    f.bold = false;
    f.linkIndex = -1;
    edit.bEditChanged = true;
    return acceptEdit(n, edit);
}

MimicEditor::AcceptResult MimicEditor::pasteCell(int n, MimicCellEdit &edit)
{
    if (!m_state.clipboard.bCopyIsCell)
        return {};
    const MimicPasteCellData &d = m_state.clipboard.MimicPasteCell;
    CellEditFields &f = edit.f;
    f.entry = qBound(1, d.element, MimicCellEdit::Entries);
    f.turnAddr = f.blockNum = QStringLiteral("0000");
    f.blockName = d.blockName;
    edit.textChanged(MimicCellEdit::Text::Desc, d.text);
    f.openPathEnabled = d.openPathEnabled;
    f.openPath = d.openPath;
    f.boldEnabled = d.boldEnabled;
    f.bold = d.bold;
    // A link entry the window's list does not hold chooses none.
    f.linkIndex = d.linkEntry >= 0 && d.linkEntry < f.linkEntries.size() ? d.linkEntry : -1;
    edit.bEditChanged = true;
    return acceptEdit(n, edit);
}

void MimicEditor::copySelection(int n)
{
    if (const clsMimic *m = m_panel.state().diagram(n))
        m_state.clipboard.copySelection(*m, m_state.selection());
}

void MimicEditor::cutSelection(int n)
{
    const clsMimic *current = m_panel.state().diagram(n);
    if (!current)
        return;
    clsMimic m = *current;
    m_state.clipboard.cutSelection(m, m_state.selection());
    m_panel.commitEdit(n, m);
    stored(n);
}

bool MimicEditor::pasteSelection(int n, int c, int r)
{
    const clsMimic *current = m_panel.state().diagram(n);
    if (!current || !m_state.clipboard.bCopyIsSelection)
        return false;
    clsMimic m = *current;
    m_state.clipboard.pasteSelection(m, c, r);
    m_panel.commitEdit(n, m);
    stored(n);
    return true;
}

void MimicEditor::emptyClipboard()
{
    m_state.clipboard.bCopyIsCell = false;
    m_state.clipboard.clear();
}

void MimicEditor::setBlockIdentity(int n, int block, const QString &name)
{
    const clsMimic *current = m_panel.state().diagram(n);
    if (!current || block < 0 || block >= MorvaneState::Turnouts)
        return;
    const QString s = name.left(MimicCellEdit::BlockNameLimit);
    clsMimic m = *current;
    const QRect sel = m_state.selection();
    for (int r = sel.top(); r <= sel.bottom(); ++r)
        for (int c = sel.left(); c <= sel.right(); ++c) {
            const std::uint8_t e = m.CellElement(c, r);
            if (e >= 0x10 && e <= 0xDF && ((e & 0x0F) != 0 || e == clsMimic::Terminal)) {
                m.setCellBlock(c, r, std::uint16_t(block));
                m.setCellBlockName(c, r, s);
            }
            if (block == 0)
                m.setCellAttrib(c, r, m.CellAttrib(c, r) & ~clsMimic::AttrShowBlock);
        }
    m_panel.commitEdit(n, m);
    if (block != 0 && s != m_panel.shared().blocks().BlockNames[size_t(block)])
        m_panel.PropagateBlockName(block, s);
    stored(n);
}

bool MimicEditor::undo(int n)
{
    std::optional<clsMimic> state = m_state.undo.undo(n);
    if (!state)
        return false;
    keepWindowState(n, *state, m_panel.state());
    m_panel.commitEdit(n, *state);
    return true;
}

bool MimicEditor::redo(int n)
{
    std::optional<clsMimic> state = m_state.undo.redo(n);
    if (!state)
        return false;
    keepWindowState(n, *state, m_panel.state());
    m_panel.commitEdit(n, *state);
    return true;
}
