#include "mimic/MimicCellEdit.h"

#include "core/MorvaneState.h"
#include "mimic/MimicPainter.h"
#include "mimic/MimicState.h"
#include "items/TurnoutWord.h"

#include <algorithm>

namespace {

struct Entry {
    const char *text, *key;
};
constexpr Entry kEntries[MimicCellEdit::Entries] = {
    {"No Element", "K0000"},   {"Track CL-CR", "K1022"},  {"Track CL-TR", "K2023"},  {"Track TL-CR", "K3032"},
    {"Track CL-BR", "K4021"},  {"Track BL-CR", "K5012"},  {"Track TL-BR", "K6031"},  {"Track BL-TR", "K7013"},
    {"TurnoutCL-TR", "TA000"}, {"TurnoutTL-CR", "TB000"}, {"TurnoutCL-BR", "TC000"}, {"TurnoutBL-CR", "TD000"},
    {"Link CR", "LE002"},      {"Link CL", "LF020"},      {"Terminal", "K8000"},     {"ArrowRGrn", "A0100"},
    {"ArrowLGrn", "A0200"},    {"ArrowRRed", "A0300"},    {"ArrowLRed", "A0400"},
};


// A box's whole text as a number: empty is 0; longer than four characters keeps the last four; none when it
// is not a number or negative.
std::optional<int> boxNumber(QString &text)
{
    if (text.isEmpty())
        return 0;
    if (text.size() > 4)
        text = text.right(4);
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < 0)
        return std::nullopt;
    return v;
}

EditMessage turnoutRange()
{
    return {QStringLiteral("Entry Value Error"),
            QStringLiteral(
                " Turnout Address must be between 0001 and 2044    \r\n  - or equal to (Output Address + 3000) if  \r\n"
                " Linking a Turnout using the Same Address  ")};
}

EditMessage blockRange()
{
    return {QStringLiteral("Entry Value Error"), QStringLiteral(" Block Number must be less than 2048    ")};
}

QString direction(quint16 w0)
{
    return (w0 & TurnoutWord::LinkAlwaysNormal) ? QStringLiteral("T") : (w0 & TurnoutWord::Inverted) ? QStringLiteral("R") : QStringLiteral("N");
}

} // namespace

QString MimicEditText::four(int v) { return QStringLiteral("%1").arg(v, 4, 10, QLatin1Char('0')); }

using MimicEditText::four;

namespace {

// One field of the entry numbered 1 to Entries, as a text made once; empty for any other number.
template <const char *Entry::*field>
const QString &entryField(int entry)
{
    static const QList<QString> texts = [] {
        QList<QString> t;
        for (const Entry &e : kEntries)
            t << QString::fromLatin1(e.*field);
        return t;
    }();
    static const QString none;
    return entry >= 1 && entry <= MimicCellEdit::Entries ? texts[entry - 1] : none;
}

} // namespace

const QString &MimicCellEdit::entryText(int entry) { return entryField<&Entry::text>(entry); }

const QString &MimicCellEdit::entryKey(int entry) { return entryField<&Entry::key>(entry); }

bool MimicCellEdit::edgeRefuses(int c, int r, int e)
{
    auto in = [e](std::initializer_list<int> list) { return std::find(list.begin(), list.end(), e) != list.end(); };
    const bool cornerRow = r == 0 || r == 15;
    if (c == 0 || (cornerRow && c <= 1))
        return (e >= 2 && e <= 12) || e == 14;
    if (c == 15 || (cornerRow && c >= 14))
        return e >= 2 && e <= 13;
    if (r == 0)
        return in({3, 4, 7, 8, 9, 10});
    if (r == 15)
        return in({5, 6, 7, 8, 11, 12});
    return false;
}

quint16 MimicCellEdit::word(int a, int w) const
{
    return a >= 0 && a < MorvaneState::Turnouts ? quint16(m_tables.turnouts().TurnoutTable[size_t(a)][size_t(w)]) : 0;
}

MimicCellEdit::MimicCellEdit(const clsMimic &m, int c, int r, const MimicState &mimic, const MorvaneState &tables)
    : m_m(m), m_tables(tables), m_c(c), m_r(r), m_storedTitle(m.Title)
{
    f.title = m.Title;
    // The link-target list: every diagram of the set, also when the cell becomes a link cell by a pick.
    for (int i = 1; i <= mimic.lngMimicCount(); ++i)
        if (mimic.active(i)) {
            const int n = mimic.MimicTable[size_t(i)][1].toInt();
            f.linkEntries.append(
                {QStringLiteral("%1 %2").arg(n, 2, 10, QLatin1Char('0')).arg(mimic.MimicTable[size_t(i)][0]), n});
        }
    const std::uint8_t e = m.CellElement(c, r);
    const quint16 attr = m.CellAttrib(c, r);
    const quint16 block = m.CellBlock(c, r);
    const bool asDrawn = MimicPainter::look(m, c, r, tables).bold;
    const int k = clsMimic::displayClass(e);

    bool offered = false;
    if (e != 0) {
        offered = e >= 0xE0 || e <= 0x0F || e == 0x80 || (e & 0x0F) != 0;
        f.blockNumEnabled = f.showBlkEnabled = f.blockNameEnabled = offered;
        if (!offered) {
            f.blockNum = QStringLiteral("0000");
            f.blockName.clear();
            f.turnAddrEnabled = f.linkTurnEnabled = f.linkDirnEnabled = false;
            f.turnAddr = f.linkTurn = QStringLiteral("0000");
            f.linkDirn = QStringLiteral("U");
        }
    }
    auto fillBlock = [&] {
        if (!offered)
            return;
        f.blockNum = four(block & clsMimic::BlockMask);
        f.blockName = m.CellBlockName(c, r);
        f.blockNameEnabled = block != 0;
    };
    auto plainTurnout = [&] {
        f.turnAddrEnabled = f.linkTurnEnabled = f.linkDirnEnabled = false;
        f.turnAddr = f.linkTurn = QStringLiteral("0000");
        f.linkDirn = QStringLiteral("U");
    };
    auto noBlock = [&] {
        f.blockNumEnabled = false;
        f.blockNum = QStringLiteral("0000");
        f.showBlkEnabled = f.showBlk = false;
        f.blockNameVisible = true;
        f.blockNameEnabled = false;
        f.blockName.clear();
    };

    if (e == 0) {
        f.entry = 1;
        noBlock();
        f.turnAddrEnabled = false;
        f.turnAddr = four(m.CellTurnout(c, r));
        f.linkTurnEnabled = false;
        f.linkTurn = QStringLiteral("None");
        f.descEnabled = true;
        f.desc = m.CellText(c, r);
        f.boldEnabled = true;
        f.bold = asDrawn;
        f.openPathEnabled = f.openPath = false;
        f.linkVisible = f.linkEnabled = false;
    } else if (k >= 16) {
        f.entry = k;
        noBlock();
        plainTurnout();
        f.descEnabled = false;
        f.desc = m.CellText(c, r);
        f.boldEnabled = f.bold = false;
        f.openPathEnabled = f.openPath = false;
        f.linkVisible = false;
    } else if (k >= 2 && k <= 8) {
        f.entry = k;
        fillBlock();
        f.blockNameVisible = true;
        plainTurnout();
        f.desc = m.CellText(c, r);
        f.boldEnabled = true;
        f.bold = asDrawn;
        f.openPathEnabled = true;
        f.openPath = attr & clsMimic::AttrOpenPath;
        f.linkVisible = false;
        f.showBlk = offered && (attr & clsMimic::AttrShowBlock);
        f.descEnabled = !f.showBlk;
        if (f.showBlk) {
            f.bold = true;
            f.boldEnabled = false;
        }
    } else if (k >= 9 && k <= 12) {
        f.entry = k;
        fillBlock();
        f.showBlkEnabled = f.showBlk = false;
        f.blockNameVisible = true;
        const int t = m.CellTurnout(c, r);
        f.turnAddrEnabled = true;
        f.turnAddr = four(t);
        const int kk = t > 2047 ? t - 3000 : t;
        const quint16 w0 = word(kk, 0);
        if (kk >= 0 && kk < MorvaneState::Turnouts && word(kk, 1) != 0 && (w0 & TurnoutWord::Linked)) {
            f.linkTurnEnabled = f.linkDirnEnabled = true;
            f.linkTurn = (w0 & TurnoutWord::SecondLeg) ? four(t > 2047 ? kk : kk + 3000) : four(word(kk, 4));
            f.linkDirn = direction(w0);
        } else {
            f.linkTurnEnabled = f.linkDirnEnabled = false;
            f.linkTurn = QStringLiteral("None");
            f.linkDirn = QStringLiteral("U");
        }
        f.descEnabled = false;
        f.desc.clear();
        f.bold = true;
        f.boldEnabled = false;
        f.openPathEnabled = f.openPath = false;
        f.linkVisible = false;
    } else if (k == 13 || k == 14) {
        f.entry = k;
        f.blockNumEnabled = false;
        f.blockNum = QStringLiteral("0000");
        f.showBlkEnabled = f.showBlk = false;
        f.blockNameVisible = false;
        plainTurnout();
        f.descEnabled = true;
        f.desc = m.CellText(c, r);
        f.bold = true;
        f.boldEnabled = false;
        f.openPathEnabled = false;
        f.openPath = attr & clsMimic::AttrOpenPath;
        f.linkVisible = f.linkEnabled = true;
        const int target = m.CellLinkMimic(c, r);
        if (target != 0)
            for (int i = 0; i < f.linkEntries.size(); ++i)
                if (f.linkEntries[i].second == target)
                    f.linkIndex = i;
    } else {
        // The terminal, and codes no picker entry draws.
        f.entry = 15;
        offered = true;
        f.blockNumEnabled = f.showBlkEnabled = f.blockNameEnabled = true;
        fillBlock();
        f.showBlkEnabled = f.showBlk = false;
        f.blockNameVisible = true;
        plainTurnout();
        f.descEnabled = true;
        f.desc = m.CellText(c, r);
        f.boldEnabled = true;
        f.bold = asDrawn;
        f.openPathEnabled = f.openPath = false;
        f.linkVisible = f.linkEnabled = false;
    }
}

std::optional<EditMessage> MimicCellEdit::pick(int e)
{
    if (e < 1 || e > Entries)
        return std::nullopt;
    if (edgeRefuses(m_c, m_r, e))
        return EditMessage{
            QStringLiteral("Invalid Selection"),
            QStringLiteral(
                "Selected Element cannot be placed at edge \r\nof Mimic Diagram since full connections   \r\n"
                "to the selected Element are not possible   ")};
    f.entry = e;
    f.linkTurnEnabled = f.linkDirnEnabled = false;
    if (e <= 8 || e == 15) {
        f.turnAddrEnabled = false;
        f.openPathEnabled = !(e == 1 || e == 15);
        f.descEnabled = true;
        f.boldEnabled = true;
        f.bold = false;
        f.blockNameVisible = true;
        const bool blocks = e != 1;
        f.blockNumEnabled = f.showBlkEnabled = f.blockNameEnabled = blocks;
        f.linkVisible = f.linkEnabled = false;
    } else if (e <= 12) {
        f.turnAddrEnabled = true;
        f.openPathEnabled = false;
        f.descEnabled = false;
        f.bold = true;
        f.boldEnabled = false;
        f.blockNumEnabled = f.showBlkEnabled = true;
        f.blockNameVisible = f.blockNameEnabled = true;
        f.linkVisible = f.linkEnabled = false;
    } else {
        f.turnAddrEnabled = false;
        f.openPathEnabled = f.openPath = false;
        const bool link = e <= 14;
        if (f.showBlk)
            setShowBlk(false);
        f.descEnabled = link;
        f.bold = link;
        f.boldEnabled = false;
        f.blockNumEnabled = false;
        f.blockNum = QStringLiteral("0000");
        f.showBlkEnabled = f.showBlk = false;
        f.blockNameVisible = !link;
        f.linkVisible = f.linkEnabled = link;
        if (link) {
            f.descEnabled = true;
            f.bold = true;
            f.boldEnabled = false;
        }
    }
    f.turnAddr = f.linkTurn = QStringLiteral("0000");
    f.linkDirn = QStringLiteral("U");
    bEditChanged = true;
    return std::nullopt;
}

void MimicCellEdit::setShowBlk(bool on)
{
    f.showBlk = on;
    f.descEnabled = !on;
    if (on) {
        f.bold = true;
        f.boldEnabled = false;
    } else {
        f.boldEnabled = true;
        f.bold = m_m.CellAttrib(m_c, m_r) & clsMimic::AttrBold;
    }
    bEditChanged = true;
}

void MimicCellEdit::setBold(bool on)
{
    f.bold = on;
    bEditChanged = true;
}

void MimicCellEdit::setOpenPath(bool on)
{
    f.openPath = on;
    bEditChanged = true;
}

void MimicCellEdit::chooseLink(int index)
{
    if (index < 0 || index >= f.linkEntries.size())
        return;
    f.linkIndex = index;
    bEditChanged = true;
}

int MimicCellEdit::linkTarget() const
{
    return f.linkIndex >= 0 && f.linkIndex < f.linkEntries.size() ? f.linkEntries[f.linkIndex].second : 0;
}

std::optional<EditMessage> MimicCellEdit::textChanged(Text box, const QString &text)
{
    QString *field = box == Text::Title ? &f.title : box == Text::BlockName ? &f.blockName : &f.desc;
    const int limit = box == Text::Title ? TitleLimit : box == Text::BlockName ? BlockNameLimit : DescLimit;
    *field = text;
    if (text.size() <= limit)
        return std::nullopt;
    field->truncate(limit);
    const QString what = box == Text::Title       ? QStringLiteral("Mimic Title is limited to 64 Characters")
                         : box == Text::BlockName ? QStringLiteral("Block Names are limited to 24 Characters")
                                                  : QStringLiteral("Descriptive Text is limited to 16 Characters");
    return EditMessage{QStringLiteral("Entry Value Error"), what};
}

void MimicCellEdit::validateText(Text box)
{
    if (box == Text::Title && f.title.isEmpty()) {
        f.title = m_storedTitle;
        return;
    }
    bEditChanged = true;
}

void MimicCellEdit::showLink(int v)
{
    const quint16 w0 = word(v, 0);
    if (word(v, 1) == 0 || !(w0 & TurnoutWord::Linked)) {
        f.linkTurnEnabled = f.linkDirnEnabled = false;
        f.linkTurn = QStringLiteral("None");
        f.linkDirn = QStringLiteral("U");
        return;
    }
    f.linkTurnEnabled = f.linkDirnEnabled = true;
    f.linkTurn = (w0 & TurnoutWord::SecondLeg) ? four(v + 3000) : four(word(v, 4));
    f.linkDirn = direction(w0);
}

void MimicCellEdit::showSecondLeg(int k)
{
    f.linkTurn = four(k);
    if (word(k, 1) != 0) {
        f.linkTurnEnabled = f.linkDirnEnabled = true;
        f.linkDirn = direction(word(k, 0));
    } else {
        f.linkTurnEnabled = f.linkDirnEnabled = false;
        f.linkDirn = QStringLiteral("U");
    }
}

std::optional<EditMessage> MimicCellEdit::turnAddrTyped(const QString &typed)
{
    QString text = typed;
    const std::optional<int> v = boxNumber(text);
    f.turnAddr = text;
    if (!v || *v > 5044) {
        f.turnAddr = QStringLiteral("0000");
        return turnoutRange();
    }
    if (*v >= 1 && *v <= 2044)
        showLink(*v);
    else if (*v >= 3001)
        showSecondLeg(*v - 3000);
    return std::nullopt;
}

std::optional<EditMessage> MimicCellEdit::validateTurnAddr()
{
    QString text = f.turnAddr;
    const std::optional<int> v = boxNumber(text);
    bEditChanged = true;
    if (!v || (*v > 2044 && *v < 3001) || *v > 5044) {
        f.turnAddr = QStringLiteral("0000");
        return turnoutRange();
    }
    f.turnAddr = four(*v);
    if (*v >= 1 && *v <= 2044)
        showLink(*v);
    else if (*v >= 3001)
        showSecondLeg(*v - 3000);
    return std::nullopt;
}

void MimicCellEdit::showBlockFields()
{
    f.blockNameEnabled = f.showBlkEnabled = true;
    const std::uint8_t e = m_m.CellElement(m_c, m_r);
    if (e >= 0x80 && e <= 0xDF) {
        f.showBlkEnabled = false;
        f.showBlk = false;
    }
    if (f.showBlk) {
        f.descEnabled = false;
        f.bold = true;
        f.boldEnabled = false;
    } else {
        f.descEnabled = true;
        f.desc = m_m.CellText(m_c, m_r);
        f.boldEnabled = true;
        f.bold = m_m.CellAttrib(m_c, m_r) & clsMimic::AttrBold;
    }
}

std::optional<EditMessage> MimicCellEdit::blockNumTyped(const QString &typed)
{
    QString text = typed;
    const std::optional<int> v = boxNumber(text);
    f.blockNum = text;
    if (!v) {
        f.blockNum = QStringLiteral("0000");
        f.blockName.clear();
        return blockRange();
    }
    if (*v == 0) {
        f.blockNum = QStringLiteral("0000");
        f.blockName.clear();
        f.blockNameEnabled = false;
        f.showBlk = f.showBlkEnabled = false;
        return std::nullopt;
    }
    if (*v >= 2048) {
        f.blockNum = QStringLiteral("0000");
        return blockRange();
    }
    f.blockName = m_tables.blocks().BlockNames[size_t(*v)];
    showBlockFields();
    return std::nullopt;
}

std::optional<EditMessage> MimicCellEdit::validateBlockNum()
{
    QString text = f.blockNum;
    const std::optional<int> v = boxNumber(text);
    bEditChanged = true;
    if (!v) {
        f.blockNum = QStringLiteral("0000");
        f.blockName.clear();
        return blockRange();
    }
    if (*v >= 2048) {
        f.blockNum = QStringLiteral("0000");
        return blockRange();
    }
    f.blockNum = four(*v);
    if (*v == 0) {
        f.blockName.clear();
        f.blockNameEnabled = false;
        f.showBlk = f.showBlkEnabled = false;
        return std::nullopt;
    }
    if (!m_tables.blocks().BlockNames[size_t(*v)].isEmpty())
        f.blockName = m_tables.blocks().BlockNames[size_t(*v)];
    showBlockFields();
    return std::nullopt;
}
