#include "cveditor/ConsistEdit.h"

#include <iterator>

namespace {

QString d3(int v) { return QStringLiteral("%1").arg(v, 3, 10, QLatin1Char('0')); }
QString d4(int v) { return QStringLiteral("%1").arg(v, 4, 10, QLatin1Char('0')); }

quint8 hiOf(const clsItem &c, int slot) { return c.MainCV(49 + 2 * slot); }
quint8 loOf(const clsItem &c, int slot) { return c.MainCV(50 + 2 * slot); }
bool occupied(const clsItem &c, int slot) { return hiOf(c, slot) != 0 || loOf(c, slot) != 0; }

} // namespace

QString ConsistEdit::positionName(int slot)
{
    static const char *const names[] = {"Lead", "Mid 1", "Mid 2", "Mid 3", "Mid 4", "Rear"};
    return QString::fromLatin1(names[slot]);
}

std::pair<quint8, quint8> ConsistEdit::bytesOf(int address, bool fourDigits)
{
    quint8 hi = quint8(address / 256);
    const quint8 lo = quint8(address & 0xFF);
    if (address > 127 || fourDigits)
        hi |= 0xC0;
    return {hi, lo};
}

int ConsistEdit::findItem(const std::vector<clsItem> &list, quint8 hi, quint8 lo)
{
    if (hi == 0 && lo == 0)
        return -1;
    for (size_t i = 0; i < list.size(); ++i) {
        const clsItem &it = list[i];
        if (it.Deleted() || it.ItemType() == clsItem::TypeAccessory)
            continue;
        const bool longActive = it.MainCV(28) & 0x20;
        if (hi != 0) {
            if (longActive && it.ItemType() != clsItem::TypeConsist &&
                (it.MainCV(16) & 0x3F) * 256 + it.MainCV(17) == addressOf(hi, lo))
                return int(i);
        } else if (it.ItemType() == clsItem::TypeConsist ? (it.MainCV(18) & 0x7F) == lo
                                                         : !longActive && it.MainCV(0) == lo) {
            return int(i);
        }
    }
    return -1;
}

QString ConsistEdit::typeText(const clsItem &item)
{
    if (item.ItemType() != clsItem::TypeMultiple)
        return item.ItemType();
    const QChar position = item.flagAt(8);
    return position == u'L'   ? QStringLiteral("Mult'Lead")
           : position == u'R' ? QStringLiteral("Mult'Rear")
                              : QStringLiteral("Mult'Mid");
}

void ConsistEdit::start(clsItem &consist, const std::vector<clsItem> &list)
{
    quint8 directions = 0;
    for (int k = 0; k < 6; ++k) {
        const int found = findItem(list, hiOf(consist, k), loOf(consist, k));
        m_shown[size_t(k)] = found;
        m_dirn[size_t(k)] = m_state[size_t(k)] = occupied(consist, k) ? u'A' : u'N';
        m_added[size_t(k)] = -1;
        m_removed[size_t(k)] = -1;
        if (found >= 0 && (list[size_t(found)].MainCV(18) & 0x80))
            directions |= quint8(1 << k);
    }
    consist.setMainCV(61, directions);
}

ConsistEdit::Check ConsistEdit::check(const CvEditSession &s, const std::vector<clsItem> &list, int address,
                                      bool fourDigits) const
{
    Check c;
    if (address <= 0 || address > 9999) {
        c.kind = Check::Refused;
        c.title = QStringLiteral("Entry Value Error");
        c.message = QStringLiteral("Assigned Address must be between 0 and 9999");
        return c;
    }
    const auto [hi, lo] = bytesOf(address, fourDigits);
    for (int h = 0; h < 6; ++h) {
        if (hiOf(s.EditItem, h) == hi && loOf(s.EditItem, h) == lo) {
            c.kind = Check::Refused;
            c.title = QStringLiteral("Loco Already Assigned");
            c.message = QStringLiteral("Loco %1 is already assigned to  \r\nthis Consist as the %2 Loco   ")
                            .arg(d4(address), positionName(h));
            return c;
        }
    }
    c.found = findItem(list, hi, lo);
    if (c.found < 0) {
        c.kind = Check::NotFound;
        c.title = QStringLiteral("Loco Not Found");
        c.message = QStringLiteral("Loco %1 has not been found   \r\nin the loaded Item List   \r\n\r\n"
                                   "Do you wish to assign this Loco ?   ")
                        .arg(d4(address));
        return c;
    }
    const clsItem &it = list[size_t(c.found)];
    if (it.ItemType() == clsItem::TypeLoco)
        return c;
    c.kind = Check::Refused;
    if (it.ItemType() == clsItem::TypeConsist) {
        c.title = QStringLiteral("Incorrect Assignment");
        c.message = QStringLiteral("Consist %1 cannot be    \r\nassigned to another Consist   ").arg(d3(address));
    } else if (it.ItemType() == clsItem::TypeAccessory) {
        c.title = QStringLiteral("Incorrect Assignment");
        c.message = QStringLiteral("Accessory %1 cannot be    \r\nassigned to a Consist   ").arg(d4(address));
    } else {
        c.title = QStringLiteral("Loco Already Assigned");
        c.message = QStringLiteral("Loco %1 is already assigned to    \r\nanother Consist as %2")
                        .arg(d4(address), typeText(it));
    }
    return c;
}

int ConsistEdit::add(CvEditSession &s, int slot, int address, bool fourDigits, bool reversed, bool autoAssign,
                     int found)
{
    if (autoAssign && slot > 0) {
        if (!occupied(s.EditItem, 0))
            slot = 0;
        else if (!occupied(s.EditItem, 5))
            slot = 5;
    }
    const auto [hi, lo] = bytesOf(address, fourDigits);
    s.setMainCV(50 + 2 * slot, hi);
    s.setMainCV(51 + 2 * slot, lo);
    if (reversed)
        s.setMainCV(62, quint8(s.EditItem.MainCV(61) | (1 << slot)));
    m_dirn[size_t(slot)] = reversed ? u'R' : u'F';
    m_added[size_t(slot)] = found;
    s.bBlankConsist = false;
    s.markEdited(true);
    return slot;
}

void ConsistEdit::remove(CvEditSession &s, int slot, bool autoAssign)
{
    if (!occupied(s.EditItem, slot))
        return;
    s.setMainCV(50 + 2 * slot, 0);
    s.setMainCV(51 + 2 * slot, 0);
    s.setMainCV(62, quint8(s.EditItem.MainCV(61) & ~(1 << slot)));
    const QChar state = m_state[size_t(slot)];
    if (state == u'A' || state == u'S') {
        m_removed[size_t(slot)] = m_shown[size_t(slot)];
        m_state[size_t(slot)] = u'D';
    }
    m_shown[size_t(slot)] = -1;
    m_dirn[size_t(slot)] = u'N';
    m_added[size_t(slot)] = -1;
    // A consist keeps a Lead and a Rear while it has members to fill them.
    if (autoAssign && (slot == 0 || slot == 5)) {
        static constexpr int toLead[] = {1, 2, 3, 4, 5};
        static constexpr int toRear[] = {4, 3, 2, 1};
        const auto order = slot == 0 ? std::vector<int>(std::begin(toLead), std::end(toLead))
                                     : std::vector<int>(std::begin(toRear), std::end(toRear));
        for (int p : order) {
            if (m_dirn[size_t(p)] != u'N') {
                move(s, p, slot);
                break;
            }
        }
    }
    s.markEdited(true);
}

void ConsistEdit::move(CvEditSession &s, int from, int to)
{
    const size_t p = size_t(from), t = size_t(to);
    m_dirn[t] = m_dirn[p];
    if (m_dirn[p] != u'A') {
        m_added[t] = m_added[p];
        m_added[p] = -1;
    }
    m_dirn[p] = u'N';
    std::swap(m_removed[t], m_removed[p]);
    m_state[t] = m_state[p] == u'A' ? u'S' : m_state[p];
    m_state[p] = u'D';
    m_shown[t] = m_shown[p];
    m_shown[p] = -1;
    const quint8 dirs = s.EditItem.MainCV(61);
    const bool reversed = dirs & (1 << from);
    s.setMainCV(62, quint8((dirs & ~(1 << from) & ~(1 << to)) | (reversed ? 1 << to : 0)));
    s.setMainCV(50 + 2 * to, hiOf(s.EditItem, from));
    s.setMainCV(51 + 2 * to, loOf(s.EditItem, from));
    s.setMainCV(50 + 2 * from, 0);
    s.setMainCV(51 + 2 * from, 0);
}

std::vector<int> ConsistEdit::updateMembers(const CvEditSession &s, std::vector<clsItem> &list, bool activated) const
{
    std::vector<int> released;
    const QChar v = activated ? u'V' : u'_';
    auto reappend = [&list](int index) -> clsItem & {
        clsItem copy = clsItem::itemCopy(list[size_t(index)]);
        list[size_t(index)].setDeleted(true);
        copy.setDeleted(false);
        list.push_back(std::move(copy));
        return list.back();
    };
    std::array<int, 6> renewed{{-1, -1, -1, -1, -1, -1}};
    for (int k = 0; k < 6; ++k) {
        const QChar state = m_state[size_t(k)];
        if (state == u'D') {
            const int old = m_removed[size_t(k)];
            if (old < 0 || list[size_t(old)].Deleted())
                continue;
            clsItem &loco = reappend(old);
            loco.setItemType(clsItem::TypeLoco);
            loco.setFlagAt(8, u'_');
            loco.setFlagAt(9, u'_');
            loco.setFlagAt(2, u'E');
            loco.setMainCV(18, 0);
            renewed[size_t(k)] = int(list.size()) - 1;
            released.push_back(int(list.size()) - 1);
        } else if (state == u'S') {
            // A member moved by Auto Assign takes its new position.
            const int found = findItem(list, hiOf(s.EditItem, k), loOf(s.EditItem, k));
            if (found < 0)
                continue;
            clsItem &member = reappend(found);
            member.setFlagAt(8, k == 0 ? u'L' : k == 5 ? u'R' : u'M');
            member.setFlagAt(2, u'E');
            renewed[size_t(k)] = int(list.size()) - 1;
        }
    }
    for (int k = 0; k < 6; ++k) {
        const QChar d = m_dirn[size_t(k)];
        if (d != u'F' && d != u'R')
            continue;
        int n = m_added[size_t(k)];
        for (int i = 0; i < 6 && n >= 0; ++i) {
            if (m_removed[size_t(i)] == n && renewed[size_t(i)] >= 0)
                n = renewed[size_t(i)];
        }
        clsItem *member = nullptr;
        if (n >= 0 && !list[size_t(n)].Deleted()) {
            member = &reappend(n);
        } else {
            clsItem blank = clsItem::blankTemplate();
            blank.setDescription(QStringLiteral("New Locomotive #%1").arg(list.size() + 1));
            const quint8 hi = hiOf(s.EditItem, k), lo = loOf(s.EditItem, k);
            if (hi & 0xC0) {
                blank.setMainCV(0, 3);
                blank.setMainCV(16, hi);
                blank.setMainCV(17, lo);
                blank.setMainCV(28, 0x22);
            } else {
                blank.setMainCV(0, lo);
                blank.setMainCV(16, 0xC0);
                blank.setMainCV(17, 3);
                blank.setMainCV(28, 2);
            }
            list.push_back(std::move(blank));
            member = &list.back();
        }
        member->setDeleted(false);
        member->setItemType(clsItem::TypeMultiple);
        member->setFlagAt(8, k == 0 ? u'L' : k == 5 ? u'R' : u'M');
        member->setFlagAt(9, v);
        member->setFlagAt(2, u'E');
        member->setMainCV(18, quint8(s.EditItem.MainCV(18) | (d == u'R' ? 0x80 : 0)));
    }
    return released;
}
