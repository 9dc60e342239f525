/*
 * Decides how each consist address 1 to 127 is shown, and carries out transfers, activations and
 * clears against the item list. Each address has a status letter: N unused, A list only, B both, C
 * station or backup file only. The letter is read from the backup tables while a backup file is
 * shown, and from the station state otherwise. Items are found through the text of the list's
 * address columns; replace marks an item deleted and appends a changed copy, so the list must be
 * refreshed before a lookup sees it. colourGrid collects listed consists' members into
 * m_listTables, which show, markMembers and clear read later.
 */
#include "ncedata/ConsistManager.h"

#include "core/MorvaneState.h"
#include "core/state/ConsistRecords.h"
#include "items/ItemFormat.h"

namespace {

const QString kDashes = QStringLiteral(" - - - -");
const QString kDescDashes = QString(QStringLiteral(" -")).repeated(24);

// Member n (0 lead, 1-4 mids, 5 rear) of consist c: high and low byte.
std::pair<quint8, quint8> memberOf(const ConsistTables &t, int n, int c)
{
    const size_t cc = size_t(c);
    if (n == 0)
        return {t.CnstLead[0][cc], t.CnstLead[1][cc]};
    if (n == 5)
        return {t.CnstRear[0][cc], t.CnstRear[1][cc]};
    return {t.CnstMids[size_t(2 * n - 2)][cc], t.CnstMids[size_t(2 * n - 1)][cc]};
}

// The blank-item template every item a transfer creates starts from.
clsItem newItemTemplate()
{
    // Function names and codes 0 to 7 come from the two rows of MorvaneState::lstFncOptn.
    clsItem item = clsItem::blankTemplate();
    item.setDescription(QStringLiteral("New Blank Item"));
    for (int n = 0; n < 8; ++n) {
        item.setFunctionName(n, MorvaneState::lstFncOptn[0].value(n));
        item.setFunctionCode(n, quint8(MorvaneState::lstFncOptn[1].value(n).toInt()));
    }
    return item;
}

QChar stationStatus(const MorvaneState &state, int c)
{
    // Always the station's letter, even while a backup file is shown. An address outside the
    // string reads as N.
    const QString &s = state.consists().sCnstStatus;
    return c >= 0 && c < s.size() ? s[c] : QChar(u'N');
}

// Role flags given to members 0 to 5: lead, four mids, then rear.
constexpr QChar kRoles[6] = {u'L', u'M', u'M', u'M', u'M', u'R'};

} // namespace

ConsistManager::ConsistManager(MorvaneState &state, ConsistViewState &view, ConsistList &list)
    : m_state(state), m_view(view), m_list(list)
{
}

// The stored colour is 0xBBGGRR: 0xFFCC99 gives red 0x99, green 0xCC and blue 0xFF.
QColor ConsistManager::colour(quint32 bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int(bgr >> 16)); }

bool ConsistManager::fromBackupFile() const { return m_view.bFromBackupFile; }

QChar ConsistManager::status(int a) const
{
    const QString &s = fromBackupFile() ? m_view.backup.sCnstStatus : m_state.consists().sCnstStatus;
    return a >= 0 && a < s.size() ? s[a] : QChar(u'N');
}

const ConsistTables &ConsistManager::source() const
{
    return fromBackupFile() ? m_view.backup : m_state.consists();
}

void ConsistManager::setStatus(int a, QChar s)
{
    // In the backup view, only addresses from 1 up to the string's end change. Otherwise the
    // station state is changed through ConsistRecords.
    if (fromBackupFile()) {
        if (a > 0 && a < m_view.backup.sCnstStatus.size())
            m_view.backup.sCnstStatus[a] = s;
    } else {
        ConsistRecords::setStationStatus(m_state, a, s);
    }
}

std::optional<ConsistManager::Found> ConsistManager::consistItem(int a) const
{
    // Consist 5 is looked for as ">005" in the primary address column. A matching row whose item
    // is out of range or not a consist is passed over, and the first consist row found wins.
    const QString key = QStringLiteral(">%1").arg(a, 3, 10, QLatin1Char('0'));
    std::vector<clsItem> &items = m_list.items();
    for (int row = 1; row <= m_list.rowCount(); ++row) {
        if (m_list.rowText(row, ItemFormat::PrAddr) != key)
            continue;
        const int index = m_list.rowItem(row);
        if (index >= 0 && size_t(index) < items.size() && items[size_t(index)].ItemType() == clsItem::TypeConsist)
            return Found{row, index};
    }
    return std::nullopt;
}

std::optional<ConsistManager::Found> ConsistManager::member(quint8 hi, quint8 lo) const
{
    // A zero pair is an empty slot and matches no row.
    if (hi == 0 && lo == 0)
        return std::nullopt;
    const bool longAddress = hi != 0;
    // A long address drops its top two bits and is looked up with four digits in the extended
    // column: 0xC4, 0xB0 gives ">1200". A short address is looked up with three digits in the
    // primary column.
    const QString key = longAddress ? QStringLiteral(">%1").arg((hi & 0x3F) * 256 + lo, 4, 10, QLatin1Char('0'))
                                    : QStringLiteral(">%1").arg(lo, 3, 10, QLatin1Char('0'));
    const int column = longAddress ? ItemFormat::ExAddr : ItemFormat::PrAddr;
    for (int row = 1; row <= m_list.rowCount(); ++row)
        if (m_list.rowText(row, column) == key)
            return Found{row, m_list.rowItem(row)};
    return std::nullopt;
}

void ConsistManager::noteMembers(ConsistTables &t, const clsItem &item)
{
    // The consist number is the low 7 bits of MainCV(18). Its members come from MainCV 49-60: lead
    // 49-50, mids 51-58, rear 59-60.
    const size_t m = size_t(item.MainCV(18) & 0x7F);
    t.CnstLead[0][m] = item.MainCV(49);
    t.CnstLead[1][m] = item.MainCV(50);
    t.CnstRear[0][m] = item.MainCV(59);
    t.CnstRear[1][m] = item.MainCV(60);
    for (size_t k = 0; k < 8; ++k)
        t.CnstMids[k][m] = item.MainCV(51 + int(k));
}

ConsistManager::Cell ConsistManager::colourCell(int a)
{
    Cell cell;
    const QChar s = status(a);
    // N keeps the default cell and C takes the source-only colour. Any letter other than A or B
    // sets keep, so the caller leaves that cell as it is.
    if (s == u'N')
        return cell;
    if (s == u'C') {
        cell.back = kSourceOnly;
        return cell;
    }
    if (s != u'A' && s != u'B') {
        cell.keep = true;
        return cell;
    }
    const std::optional<Found> found = consistItem(a);
    if (s == u'B')
        cell.back = kBoth;
    // A listed item for A or B is noted into m_listTables as a side effect. For A, MainCV(62) == 1
    // shows the cell as activated with white text, otherwise as list-only with black. An A with no
    // listed item keeps the default back.
    if (found) {
        const clsItem &item = m_list.items()[size_t(found->index)];
        if (s == u'A') {
            const bool active = item.MainCV(62) == 1;
            cell.back = active ? kActivated : kListOnly;
            cell.text = active ? kWhite : kBlack;
        }
        noteMembers(m_listTables, item);
    }
    return cell;
}

std::array<ConsistManager::Cell, 128> ConsistManager::colourGrid()
{
    std::array<Cell, 128> cells{};
    // Address 0 is not a consist and keeps a default cell.
    for (int a = 1; a <= 127; ++a)
        cells[size_t(a)] = colourCell(a);
    return cells;
}

QString ConsistManager::owner(int a) const
{
    const QChar s = status(a);
    const bool backup = fromBackupFile();
    if (s == u'N')
        return QStringLiteral("Not in Use");
    if (s == u'A')
        return QStringLiteral("Morvane");
    if (s == u'B')
        return backup ? QStringLiteral("Morvane+Bk'File") : QStringLiteral("Morvane + NCE");
    if (s == u'C')
        return backup ? QStringLiteral("Backup File") : QStringLiteral("NCE");
    // Letters other than N, A, B and C have no owner text, and cellName then shows only the
    // number.
    return {};
}

QString ConsistManager::cellName(int a, const Cell &cell) const
{
    const QString number = QStringLiteral("%1").arg(a, 2, 10, QLatin1Char('0'));
    if (a < 1 || a > 127)
        return number + QStringLiteral(" - not a consist address");
    QString holder = owner(a);
    if (holder.isEmpty())
        return QStringLiteral("Consist ") + number;
    if (status(a) == u'A' && cell.back == kActivated)
        holder += QStringLiteral(", activated");
    return QStringLiteral("Consist %1 - %2").arg(number, holder);
}

ConsistManager::Display ConsistManager::show(int a, bool stationOptionSelected, const Cell &cell, bool connected) const
{
    Display d;
    if (a < 1 || a > 127)
        return d;
    d.address = QStringLiteral("%1").arg(a, 2, 10, QLatin1Char('0'));
    const QChar s = status(a);
    const bool backup = fromBackupFile();
    const ConsistTables *members = nullptr;
    d.owner = owner(a);
    // For A, the cell's colours are used. When connected and not showing a backup, a list-only
    // consist offers activation and a clear from the station, and an activated one offers a direct
    // clear. Members come from m_listTables, so colourGrid must have run first.
    if (s == u'A') {
        d.back = cell.back;
        d.text = cell.text;
        d.listOption = true;
        d.selectOption = 1;
        if (!backup && connected) {
            if (cell.back == kListOnly) {
                d.activate = true;
                d.clearCaption = QStringLiteral("Clear from  Cmnd Station");
                d.clearTip = QStringLiteral("Delete Consist from NCE Command Station and De-Assign Locos");
            } else {
                d.clear = true;
                d.clearCaption = QStringLiteral("Clear Directly   on Track");
                d.clearTip = QStringLiteral("Delete Consist and De-Assign Locos");
            }
        }
        members = &m_listTables;
    } else if (s == u'B') {
        d.back = kBoth;
        d.transfer = true;
        d.clear = connected && !backup;
        d.stationOption = d.listOption = true;
        // For B, the caller's option picks between the station's or file's members and the list's.
        members = stationOptionSelected ? &source() : &m_listTables;
    } else if (s == u'C') {
        d.back = kSourceOnly;
        d.transfer = true;
        d.clear = connected && !backup;
        d.stationOption = true;
        d.selectOption = 0;
        members = &source();
    } else if (s != u'N') {
        return d;
    }
    d.valid = true;
    for (int n = 0; n < 6; ++n) {
        d.memberAddress[size_t(n)] = kDashes;
        d.memberDescription[size_t(n)] = kDescDashes;
        if (!members)
            continue;
        const auto [hi, lo] = memberOf(*members, n, a);
        if (hi == 0 && lo == 0)
            continue;
        // Same address rule as member(): hi 0xC4, lo 0xB0 is shown as "1200", and hi 0, lo 3 as
        // "0003".
        const int number = hi != 0 ? (hi & 0x3F) * 256 + lo : lo;
        d.memberAddress[size_t(n)] = QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
        if (!m_list.loaded()) {
            d.memberDescription[size_t(n)] = QStringLiteral("No Item List Loaded");
            continue;
        }
        const std::optional<Found> row = member(hi, lo);
        d.memberDescription[size_t(n)] = row ? m_list.rowText(row->row, ItemFormat::Description)
                                             : QStringLiteral("Item not found in Loaded Item List");
    }
    return d;
}

// ---- changes to the item list ---------------------------------------------------------------------------------

clsItem &ConsistManager::append(clsItem item)
{
    // Items are only appended, so an index stays valid. The returned reference lasts only until
    // the next push_back, which may reallocate the vector.
    std::vector<clsItem> &items = m_list.items();
    items.push_back(std::move(item));
    return items.back();
}

clsItem &ConsistManager::replace(int index, const std::function<void(clsItem &)> &change)
{
    std::vector<clsItem> &items = m_list.items();
    // The old item stays in the vector, marked deleted, and the changed copy goes at the end. Rows
    // must be refreshed before a lookup finds the copy.
    clsItem copy = clsItem::itemCopy(items[size_t(index)]);
    items[size_t(index)].setDeleted(true);
    change(copy);
    return append(std::move(copy));
}

std::array<ConsistCommands::Slot, 6> ConsistManager::slotsOf(const ConsistTables &t, int c)
{
    std::array<ConsistCommands::Slot, 6> members{};
    for (int n = 0; n < 6; ++n) {
        const auto [hi, lo] = memberOf(t, n, c);
        members[size_t(n)].hi = hi;
        members[size_t(n)].lo = lo;
    }
    return members;
}

void ConsistManager::writeSlots(clsItem &item, const ConsistTables &t, int c)
{
    // The reverse of noteMembers: MainCV 49-60 take consist c's lead, mids and rear from t.
    item.setMainCV(49, t.CnstLead[0][size_t(c)]);
    item.setMainCV(50, t.CnstLead[1][size_t(c)]);
    item.setMainCV(59, t.CnstRear[0][size_t(c)]);
    item.setMainCV(60, t.CnstRear[1][size_t(c)]);
    for (int k = 0; k < 8; ++k)
        item.setMainCV(51 + k, t.CnstMids[size_t(k)][size_t(c)]);
}

void ConsistManager::markMembers(int a, QChar mark)
{
    std::vector<clsItem> &items = m_list.items();
    for (int n = 0; n < 6; ++n) {
        // Members are read from m_listTables. Flag 9 is set on each one the list holds; empty or
        // unlisted slots are skipped.
        const auto [hi, lo] = memberOf(m_listTables, n, a);
        if (const std::optional<Found> row = member(hi, lo))
            items[size_t(row->index)].setFlagAt(9, mark);
    }
}

std::vector<QByteArray> ConsistManager::activate(int index, ConsistCommands::Connection connection)
{
    using C = ConsistCommands::Connection;
    std::vector<clsItem> &items = m_list.items();
    clsItem &item = items[size_t(index)];
    const int cc = item.MainCV(18) & 0x7F;
    const QChar s = stationStatus(m_state, cc);
    // stationHolds tells ConsistCommands whether the station already has this consist (B or C).
    const bool stationHolds = s == u'B' || s == u'C';
    // The station's tables track the consist over a serial link, and over USB memory only for
    // consists 112 to 127. Only then does its status become B.
    const bool stationLists = connection == C::Serial || (connection == C::UsbWithMemory && cc > 111);
    const ConsistCommands::Transfer t = ConsistCommands::activate(item, stationHolds, connection, 1);
    if (stationLists)
        ConsistRecords::setStationStatus(m_state, cc, u'B');
    ConsistRecords::storeSent(m_state, cc, {t.lead, t.rear, t.mids});
    // The item is changed in place, not replaced. MainCV(62) = 1 marks it activated, which
    // colourCell reads.
    item.setMainCV(62, 1);
    item.setFlagAt(3, u'_');
    noteMembers(m_listTables, item);
    if (m_list.loaded()) {
        item.setFlagAt(9, u'V');
        markMembers(cc, u'V');
    }
    m_list.refresh();
    m_list.markChanged();
    return t.commands;
}

clsItem ConsistManager::newMember(quint8 hi, quint8 lo) const
{
    clsItem item = newItemTemplate();
    item.setItemType(clsItem::TypeMultiple);
    item.setDescription(QStringLiteral("New Locomotive #%1").arg(m_list.items().size() + 1));
    // If the top two bits of hi are clear, the address is short and goes in MainCV(0). Otherwise
    // hi and lo go in MainCV 16-17, and MainCV(28) gets bit 0x20, which reassign and transfer read
    // as the long-address mark.
    if ((hi & 0xC0) == 0) {
        item.setMainCV(0, lo);
        item.setMainCV(16, 0xC0);
        item.setMainCV(17, 3);
        item.setMainCV(28, 2);
    } else {
        item.setMainCV(0, 3);
        item.setMainCV(16, hi);
        item.setMainCV(17, lo);
        item.setMainCV(28, 0x22);
    }
    return item;
}

void ConsistManager::reassign(const clsItem &previous, quint8 memberHi)
{
    // The address to remove is rebuilt from the previous item: MainCV 16-17 when bit 0x20 of
    // MainCV(28) is set, otherwise memberHi with MainCV(0).
    const bool longAddress = previous.MainCV(28) & 0x20;
    const quint8 kh = longAddress ? previous.MainCV(16) : memberHi;
    const quint8 kl = longAddress ? previous.MainCV(17) : previous.MainCV(0);
    // The old consist is found from the previous item's MainCV(18), so the caller must pass a copy
    // taken before that value is overwritten.
    const std::optional<Found> found = consistItem(previous.MainCV(18) & 0x7F);
    if (!found)
        return; // no listed consist names the locomotive: there is nothing to update
    bool leadEmptied = false;
    clsItem &p = replace(found->index, [&](clsItem &c) {
        quint8 dirs = c.MainCV(61);
        for (int n = 0; n < 6; ++n) {
            // Every slot holding the address is emptied, and its direction bit in MainCV(61) is
            // cleared.
            if (c.MainCV(49 + 2 * n) == kh && c.MainCV(50 + 2 * n) == kl) {
                c.setMainCV(49 + 2 * n, 0);
                c.setMainCV(50 + 2 * n, 0);
                dirs &= quint8(~(1u << n));
                leadEmptied = leadEmptied || n == 0;
            }
        }
        if (leadEmptied) {
            // An emptied lead is refilled by the first nonempty member of 1 to 5, whose direction
            // bit moves to bit 0. Take bits 0b000100 with member 1 empty and member 2 set: member
            // 2 becomes lead and the bits become 0b000001.
            for (int n = 1; n < 6; ++n) {
                if (c.MainCV(49 + 2 * n) == 0 && c.MainCV(50 + 2 * n) == 0)
                    continue;
                c.setMainCV(49, c.MainCV(49 + 2 * n));
                c.setMainCV(50, c.MainCV(50 + 2 * n));
                c.setMainCV(49 + 2 * n, 0);
                c.setMainCV(50 + 2 * n, 0);
                const bool reversed = dirs & (1u << n);
                dirs = quint8((dirs & ~(1u << n) & ~1u) | (reversed ? 1u : 0u));
                break;
            }
        }
        c.setMainCV(61, dirs);
    });
    // p is read at once, before any later append can move it. A consist left with no member at all
    // gets no new lead.
    const quint8 hi = p.MainCV(49), lo = p.MainCV(50);
    if (!leadEmptied || (hi == 0 && lo == 0))
        return;
    // The refresh lets member() find the moved lead, whose item then takes the lead flag.
    m_list.refresh();
    if (const std::optional<Found> lead = member(hi, lo))
        replace(lead->index, [](clsItem &c) {
            c.setFlagAt(8, u'L');
            c.setFlagAt(2, u'E');
        });
}

void ConsistManager::transfer(int a, quint8 reversed, const AskReassign &ask)
{
    std::vector<clsItem> &items = m_list.items();
    const QChar s = status(a);
    std::optional<clsItem> consist;
    // A consist already listed (A or B) is reused through a copy. Each of its current members goes
    // back to a plain loco with MainCV(18) at 0 before the new members are assigned.
    if (s == u'A' || s == u'B') {
        if (const std::optional<Found> old = consistItem(a)) {
            clsItem c = clsItem::itemCopy(items[size_t(old->index)]);
            items[size_t(old->index)].setDeleted(true);
            c.setMainCV(61, 0);
            // The old members leave the consist before the new ones are assigned.
            for (int n : {0, 1, 2, 3, 4, 5}) {
                const quint8 hi = c.MainCV(49 + 2 * n), lo = c.MainCV(50 + 2 * n);
                const std::optional<Found> row = member(hi, lo);
                if (!row)
                    continue;
                replace(row->index, [](clsItem &m) {
                    m.setItemType(clsItem::TypeLoco);
                    m.setFlagAt(8, u'_');
                    m.setFlagAt(2, u'E');
                    m.setMainCV(18, 0);
                });
                c.setMainCV(49 + 2 * n, 0);
                c.setMainCV(50 + 2 * n, 0);
                c.setFlagAt(2, u'E');
            }
            consist = std::move(c);
        }
    }
    // A new consist item starts from the template, with MainCV(18) set to the address.
    if (!consist) {
        // A new consist item, also for a listed address whose item the view does not show.
        clsItem c = newItemTemplate();
        c.setItemType(clsItem::TypeConsist);
        c.setDescription(QStringLiteral("New Consist #%1").arg(items.size() + 1));
        c.setMainCV(0, 0);
        c.setMainCV(16, 0);
        c.setMainCV(17, 0);
        c.setMainCV(18, quint8(a));
        c.setMainCV(28, 2);
        c.setFlagAt(2, u'E');
        consist = std::move(c);
    }
    // Members come from the station's tables or the backup file's, whichever source() shows.
    writeSlots(*consist, source(), a);
    consist->setMainCV(61, 0);
    // Kept as an index, not a reference, because the appends below can reallocate the vector.
    const int consistIndex = int(items.size());
    append(std::move(*consist));
    noteMembers(m_listTables, items.back());
    m_list.refresh();

    // Six direction bits, one per member. A reversed member adds 0x80 to the consist number it
    // stores, so member 2 of reversed consist 5 stores 0x85.
    items[size_t(consistIndex)].setMainCV(61, reversed & 0x3F);
    const quint8 cv19 = items[size_t(consistIndex)].MainCV(18);
    for (int n = 0; n < 6; ++n) {
        const quint8 hi = items[size_t(consistIndex)].MainCV(49 + 2 * n);
        const quint8 lo = items[size_t(consistIndex)].MainCV(50 + 2 * n);
        if (hi == 0 && lo == 0)
            continue;
        const bool rev = reversed & (1u << n);
        const auto finish = [&](clsItem &m) {
            m.setItemType(clsItem::TypeMultiple);
            m.setFlagAt(8, kRoles[n]);
            m.setFlagAt(2, u'E');
            m.setMainCV(18, quint8(cv19 + (rev ? 0x80 : 0)));
        };
        const std::optional<Found> row = member(hi, lo);
        const QString type = row ? items[size_t(row->index)].ItemType() : QString();
        // A plain loco is taken over. One already in a consist is taken only if ask agrees, and
        // its old consist then drops it through reassign. An address not in the list gets a new
        // item.
        if (type == clsItem::TypeLoco) {
            replace(row->index, finish);
        } else if (type == clsItem::TypeMultiple) {
            const clsItem &l = items[size_t(row->index)];
            const QString address = (l.MainCV(28) & 0x20)
                                        ? QStringLiteral("%1").arg((l.MainCV(16) & 0x3F) * 256 + l.MainCV(17), 4, 10,
                                                                   QLatin1Char('0'))
                                        : QStringLiteral("%1").arg(l.MainCV(0), 3, 10, QLatin1Char('0'));
            const bool yes = ask(QStringLiteral("Loco ") + address +
                                 QStringLiteral(" is already assigned to another Consist \r\n\r\n"
                                                "Do you wish to reassign it to the transferred Consist ?   "));
            if (yes) {
                // The copy keeps the old MainCV(18), which reassign needs to find the old consist
                // after finish overwrites it.
                const clsItem previous = clsItem::itemCopy(items[size_t(row->index)]);
                replace(row->index, finish);
                reassign(previous, hi);
            }
        } else {
            clsItem m = newMember(hi, lo);
            finish(m);
            append(std::move(m));
        }
        // Refreshed after each member so that the next lookup sees the items just appended.
        m_list.refresh();
    }
    setStatus(a, u'B');
    m_list.refresh();
    m_list.markChanged();
}

std::vector<QByteArray> ConsistManager::clear(int a, ConsistCommands::Connection connection)
{
    using C = ConsistCommands::Connection;
    std::vector<QByteArray> commands;
    std::vector<clsItem> &items = m_list.items();
    const std::optional<Found> found = consistItem(a);
    const QChar s = stationStatus(m_state, a);
    if (connection == C::Serial) {
        // On a serial link, the clear is two identical kill commands built from the address alone.
        commands = {ConsistCommands::kill(a), ConsistCommands::kill(a)};
    } else if (found) {
        clsItem &item = items[size_t(found->index)];
        const int cc = item.MainCV(18) & 0x7F;
        std::array<ConsistCommands::Slot, 6> members{};
        for (int n = 0; n < 6; ++n)
            members[size_t(n)] = ConsistCommands::slot(item, n);
        // Otherwise the members come from the listed item, or from the station's tables when no
        // item is listed. The last argument is true only for consists 112 to 127 over USB memory.
        commands = ConsistCommands::releaseConsist(members, cc, cc > 111 && connection == C::UsbWithMemory);
        item.setMainCV(62, 0);
        item.setFlagAt(3, u'_');
        m_list.refresh();
        m_list.markChanged();
    } else {
        commands = ConsistCommands::releaseConsist(slotsOf(m_state.consists(), a), a,
                                                   a >= 112 && connection == C::UsbWithMemory);
    }
    // C becomes N and B becomes A; other letters stay. The sent tables are emptied in every case.
    if (s == u'C')
        ConsistRecords::setStationStatus(m_state, a, u'N');
    else if (s == u'B')
        ConsistRecords::setStationStatus(m_state, a, u'A');
    ConsistRecords::storeSent(m_state, a, {});
    // A listed item is deactivated on any connection, and it and its members lose flag 9.
    if (found) {
        items[size_t(found->index)].setMainCV(62, 0);
        items[size_t(found->index)].setFlagAt(9, u'_');
        markMembers(a, u'_');
        m_list.refresh();
    }
    return commands;
}

ConsistManager::Before ConsistManager::before(int a) const
{
    Before b;
    b.consist = a;
    b.status = stationStatus(m_state, a);
    const ConsistTables &t = m_state.consists();
    if (a >= 0 && a < 128) {
        for (size_t i = 0; i < 2; ++i) {
            b.sent.lead[i] = t.CnstLead[i][size_t(a)];
            b.sent.rear[i] = t.CnstRear[i][size_t(a)];
        }
        for (size_t i = 0; i < 8; ++i)
            b.sent.mids[i] = t.CnstMids[i][size_t(a)];
    }
    // The whole item vector is copied, deleted items included, so putBack brings back the list as
    // it was.
    b.items = m_list.items();
    b.listTables = m_listTables;
    return b;
}

void ConsistManager::putBack(const Before &b)
{
    ConsistRecords::setStationStatus(m_state, b.consist, b.status);
    ConsistRecords::storeSent(m_state, b.consist, b.sent);
    m_list.items() = b.items;
    m_listTables = b.listTables;
    m_list.refresh();
}
