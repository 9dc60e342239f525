#include "cveditor/OutputLinks.h"

#include "core/state/TurnoutTables.h"

#include <algorithm>

namespace outputlinks {

namespace {

QString d4(int v) { return QStringLiteral("%1").arg(v, 4, 10, QLatin1Char('0')); }
const QString kNotLinked = QStringLiteral("Not Linked").leftJustified(24, u' ');

int outputCount(const clsItem &item) { return std::min<int>(item.HiddenCV(113), 8); }

} // namespace

QString record(const clsItem &item, int n) { return item.FunctionName(n).leftJustified(48, u' ', true); }

int ownAddress(const clsItem &item, int n) { return item.HiddenCV(n + 8) * 256 + item.HiddenCV(n); }

int linkNumber(const clsItem &item, int n) { return item.HiddenCV(64 + n) * 256 + item.HiddenCV(48 + n); }

bool linkAccepted(int value, int own) { return (value <= 2044 || value == own + 3000) && value != own; }

QString Page::rangeMessage()
{
    return QStringLiteral(" Turnout Address must be between 0001 and 2044    \r\n"
                          "  - or equal to (Output Address + 3000) if  \r\n"
                          " Linking a Turnout using the Same Address  ");
}

Message Page::missing(int turnout, bool linking) const
{
    return {QStringLiteral("Loaded Item List does not contain an Item    \r\nwhich references Turnout #") +
                d4(turnout) + QStringLiteral("\r\n\r\n") +
                (linking ? QStringLiteral("Linking to this Turnout cannot be completed  ")
                         : QStringLiteral("Unlinking from this Turnout cannot be completed  ")),
            QStringLiteral("Item with Linked Turnout Missing"), Msg::Critical};
}

void Page::fill(CvEditSession &s)
{
    const clsItem &e = s.EditItem;
    const int outs = outputCount(e);
    for (int n = 0; n < 8; ++n) {
        Row r;
        if (n < outs) {
            const QString rec = record(e, n);
            r.enabled = true;
            r.address = d4(ownAddress(e, n));
            r.nameBox = namePart(rec).trimmed();
            r.linkEnabled = !e.isManual();
            const quint8 flags = e.HiddenCV(24 + n);
            if (flags != 0) {
                r.addressFixed = true;
                const int link = linkNumber(e, n);
                r.linked = d4(link);
                r.dir = flags & 0x20 ? QStringLiteral("T") : flags & 0x04 ? QStringLiteral("R") : QStringLiteral("N");
                if (flags & 0x10) {
                    r.linkName = true;
                    r.nameLocked = !(flags & 0x02);
                    if (link >= 1 && link <= 2047) {
                        const int owner = m_tables.TurnoutTable[size_t(link)][1];
                        const int m = m_tables.TurnoutTable[size_t(link)][0] & 7;
                        r.nameBox = owner > 0 && size_t(owner - 1) < m_list.size()
                                        ? namePart(record(m_list[size_t(owner - 1)], m)).trimmed()
                                        : QStringLiteral("Not Linked");
                    } else {
                        r.nameBox = linkPart(rec).trimmed();
                    }
                }
            } else if (e.isLightIt() && n == 0) {
                r.linkEnabled = false;
            }
        } else {
            r.address = QStringLiteral("====");
            r.linked = QStringLiteral("====");
            r.dir = QStringLiteral("=");
            r.nameBox = QStringLiteral(" - - - - - - - - - - - -");
        }
        rows[size_t(n)] = r;
        const QString linked = r.linked == QStringLiteral("====") ? QStringLiteral("0000") : r.linked;
        sLinkedOrig[size_t(n)] = sLinkedNow[size_t(n)] = linked;
        sLnkDirOrig[size_t(n)] = sLnkDirNow[size_t(n)] = r.dir;
        sOpRecordOrig[size_t(n)] = sOpRecordNow[size_t(n)] = e.FunctionName(n);
    }
}

void Page::linkNameClicked(CvEditSession &s, int n, bool ticked)
{
    Row &r = rows[size_t(n)];
    clsItem &e = s.EditItem;
    const quint8 flags = e.HiddenCV(24 + n);
    r.linkName = ticked;
    if (ticked) {
        if (flags & 0x01) {
            r.nameBox = linkPart(record(e, n)).trimmed();
            e.setHiddenCV(24 + n, quint8(flags | 0x10));
        } else {
            r.nameBox = QStringLiteral("Not Linked");
        }
        r.nameLocked = !(flags & 0x02);
    } else {
        r.nameBox = namePart(record(e, n)).trimmed();
        r.nameLocked = false;
        e.setHiddenCV(24 + n, quint8(flags & ~0x10));
    }
}

void Page::setRecord(CvEditSession &s, int n, const QString &rec)
{
    s.EditItem.setFunctionName(n, rec);
    sOpRecordNow[size_t(n)] = rec;
}

std::optional<Message> Page::nameEntered(CvEditSession &s, int n, QString &text)
{
    if (text.size() >= 25) {
        text.truncate(24);
        rows[size_t(n)].nameBox = text;
        return Message{QStringLiteral("Output Description is limited to 24 Characters"),
                       QStringLiteral("Entry Value Error"), Msg::Exclamation};
    }
    Row &r = rows[size_t(n)];
    if (text.isEmpty())
        text = QStringLiteral("Output %1").arg(n + 1);
    r.nameBox = text;
    QString rec = record(s.EditItem, n);
    const QString part = r.linkName ? linkPart(rec) : namePart(rec);
    if (text.trimmed() != part.trimmed()) {
        r.nameChanged = true;
        const QString now = text.trimmed().leftJustified(24, u' ', true);
        rec = r.linkName ? namePart(rec) + now : now + linkPart(rec);
        s.EditItem.setFunctionName(n, rec);
    }
    std::optional<Message> m = linkOutputTurnout(s, n, r.dir, true);
    sOpRecordNow[size_t(n)] = rec;
    s.markEdited(false);
    return m;
}

std::optional<Message> Page::linkTyped(int n, QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    Row &r = rows[size_t(n)];
    text = text.right(4);
    bool ok = false, ownOk = false;
    const int v = text.toInt(&ok);
    const int own = r.address.toInt(&ownOk);
    if (ok)
        text = d4(v);
    if (ok && ownOk && linkAccepted(v, own)) {
        r.linked = text;
        return std::nullopt;
    }
    text = r.linked = QStringLiteral("0000");
    r.dir = QStringLiteral("U");
    return Message{rangeMessage(), QStringLiteral("Entry Value Error"), Msg::Exclamation};
}

void Page::showLinked(CvEditSession &s, int x)
{
    Row &r = rows[size_t(x)];
    const QString rec = record(s.EditItem, x);
    r.nameBox = (r.linkName ? linkPart(rec) : namePart(rec)).trimmed();
    r.nameChanged = true;
    r.linkedChanged = true;
    r.addressFixed = true;
    if (progOutput == x)
        progEnabled = false;
    sLinkedNow[size_t(x)] = r.linked;
    sLnkDirNow[size_t(x)] = r.dir;
}

void Page::release(CvEditSession &s, int x, Pink pink)
{
    clsItem &e = s.EditItem;
    Row &r = rows[size_t(x)];
    e.setHiddenCV(24 + x, 0);
    e.setHiddenCV(48 + x, 0);
    e.setHiddenCV(64 + x, 0);
    const QString rec = namePart(record(e, x)) + kNotLinked;
    setRecord(s, x, rec);
    r.addressFixed = false;
    if (progOutput == x && !e.isManual())
        progEnabled = true;
    if (r.nameBox.trimmed() != (r.linkName ? linkPart(rec) : namePart(rec)).trimmed())
        r.nameChanged = true;
    if (pink == Pink::Always || (pink == Pink::UnlessZero && r.linked != QStringLiteral("0000")))
        r.linkedChanged = true;
    r.linked = QStringLiteral("0000");
    r.dir = QStringLiteral("U");
    sLinkedNow[size_t(x)] = r.linked;
    sLnkDirNow[size_t(x)] = r.dir;
}

std::optional<Message> Page::releaseLink(CvEditSession &s, int n)
{
    const clsItem &e = s.EditItem;
    const int stored = linkNumber(e, n);
    if (stored > 2048) {
        release(s, n, Pink::Always);
        return std::nullopt;
    }
    const int own = rows[size_t(n)].address.toInt();
    const int h = own >= 0 && own < TurnoutTables::Turnouts ? m_tables.TurnoutTable[size_t(own)][4] & 0x7FF : 0;
    if (h == 0) {
        // A link made since the tables were built: its partner is found by the address in the link box.
        const int partner = sLinkedNow[size_t(n)].toInt();
        for (int i = 0; i < outputCount(e); ++i) {
            if (partner != 0 && ownAddress(e, i) == partner) {
                release(s, i, Pink::UnlessZero);
                break;
            }
        }
        release(s, n, Pink::UnlessZero);
        return std::nullopt;
    }
    const int owner = m_tables.TurnoutTable[size_t(h)][1];
    if (owner == s.ItemIndex + 1) {
        release(s, m_tables.TurnoutTable[size_t(h)][0] & 7, Pink::Always);
        release(s, n, Pink::Always);
        return std::nullopt;
    }
    if (owner != 0) {
        release(s, n, Pink::Never);
        return std::nullopt;
    }
    release(s, n, Pink::UnlessZero);
    return missing(h, false);
}

void Page::complete(CvEditSession &s) { s.markEdited(true); }

std::optional<Message> Page::linkOutputTurnout(CvEditSession &s, int n, const QString &dir, bool keepLinkText)
{
    clsItem &e = s.EditItem;
    Row &r = rows[size_t(n)];
    bool ok = false, ownOk = false;
    const int v = r.linked.toInt(&ok);
    r.address.toInt(&ownOk);
    if (!ok || !ownOk) {
        r.linked = QStringLiteral("0000");
        r.dir = QStringLiteral("U");
        return Message{rangeMessage(), QStringLiteral("Entry Value Not Accepted"), Msg::Exclamation};
    }
    r.dir = dir;
    if (dir == QStringLiteral("U") || v == 0) {
        std::optional<Message> m = releaseLink(s, n);
        complete(s);
        return m;
    }
    auto flagsFor = [&dir](quint8 current, bool allowT) -> quint8 {
        if (dir == QStringLiteral("N"))
            return 0x01;
        if (dir == QStringLiteral("R"))
            return 0x05;
        if (allowT && dir == QStringLiteral("T"))
            return 0x21;
        return current;
    };
    if (v >= 2048) {
        e.setHiddenCV(24 + n, quint8(flagsFor(e.HiddenCV(24 + n), false) | 0x02));
        e.setHiddenCV(48 + n, quint8(v % 256));
        e.setHiddenCV(64 + n, quint8(v / 256));
        if (!keepLinkText) {
            const QString text = QStringLiteral("Linked %1").arg(n + 1).leftJustified(24, u' ');
            setRecord(s, n, namePart(record(e, n)) + text);
        }
        showLinked(s, n);
        complete(s);
        return std::nullopt;
    }
    const int owner = m_tables.TurnoutTable[size_t(v)][1];
    const int m = m_tables.TurnoutTable[size_t(v)][0] & 0x0F;
    if (owner == 0 || size_t(owner - 1) >= m_list.size() || m > 7) {
        release(s, n, Pink::UnlessZero);
        return missing(v, true);
    }
    e.setHiddenCV(24 + n, flagsFor(e.HiddenCV(24 + n), true));
    if (owner == s.ItemIndex + 1) {
        e.setHiddenCV(48 + n, e.HiddenCV(m));
        e.setHiddenCV(64 + n, e.HiddenCV(m + 8));
        e.setHiddenCV(24 + m, e.HiddenCV(24 + n));
        e.setHiddenCV(48 + m, e.HiddenCV(n));
        e.setHiddenCV(64 + m, e.HiddenCV(n + 8));
        const QString recN = record(e, n), recM = record(e, m);
        setRecord(s, n, namePart(recN) + namePart(recM));
        setRecord(s, m, namePart(recM) + namePart(recN));
        showLinked(s, n);
        rows[size_t(m)].linked = r.address;
        rows[size_t(m)].dir = dir;
        showLinked(s, m);
    } else {
        e.setHiddenCV(48 + n, quint8(v % 256));
        e.setHiddenCV(64 + n, quint8(v / 256));
        setRecord(s, n, namePart(record(e, n)) + namePart(record(m_list[size_t(owner - 1)], m)));
        showLinked(s, n);
    }
    complete(s);
    return std::nullopt;
}

Page::Left Page::linkLeft(CvEditSession &s, int n, const QString &dir)
{
    const Row &r = rows[size_t(n)];
    if (!r.enabled || r.linked == sLinkedNow[size_t(n)] || dir == QStringLiteral("U"))
        return {};
    return {true, linkOutputTurnout(s, n, dir, false)};
}

void completeLinks(const Page &page, CvEditSession &s, std::vector<clsItem> &list, const TurnoutTables &tables)
{
    // Items replaced by their copies, old index to new, so that a second output finds the copy.
    std::vector<int> moved(list.size());
    for (size_t i = 0; i < moved.size(); ++i)
        moved[i] = int(i);
    auto partner = [&](const QString &linked, int &m) -> clsItem * {
        int t = linked.toInt();
        if (t > 2047)
            t -= 3000;
        if (t <= 0 || t >= TurnoutTables::Turnouts)
            return nullptr;
        const int owner = tables.TurnoutTable[size_t(t)][1];
        m = tables.TurnoutTable[size_t(t)][0] & 0x0F;
        if (owner <= 0 || owner - 1 == s.ItemIndex || size_t(owner - 1) >= moved.size() || m > 7)
            return nullptr;
        int &at = moved[size_t(owner - 1)];
        if (list[size_t(at)].Deleted())
            return nullptr;
        if (at == owner - 1) {
            clsItem copy = clsItem::itemCopy(list[size_t(at)]);
            list[size_t(at)].setDeleted(true);
            list.push_back(std::move(copy));
            at = int(list.size()) - 1;
        }
        return &list[size_t(at)];
    };
    for (int n = 0; n < 8; ++n) {
        if (page.sLinkedOrig[size_t(n)] == page.sLinkedNow[size_t(n)] &&
            page.sLnkDirOrig[size_t(n)] == page.sLnkDirNow[size_t(n)] &&
            page.sOpRecordOrig[size_t(n)] == page.sOpRecordNow[size_t(n)])
            continue;
        int m = 0;
        if (page.sLinkedOrig[size_t(n)] != QStringLiteral("0000")) {
            if (clsItem *other = partner(page.sLinkedOrig[size_t(n)], m)) {
                other->setHiddenCV(24 + m, 0);
                other->setHiddenCV(48 + m, 0);
                other->setHiddenCV(64 + m, 0);
                other->setFunctionName(m, namePart(record(*other, m)) + kNotLinked);
                other->setFlagAt(2, u'E');
            }
        }
        if (page.sLinkedNow[size_t(n)] != QStringLiteral("0000")) {
            if (clsItem *other = partner(page.sLinkedNow[size_t(n)], m)) {
                const QString &dir = page.sLnkDirNow[size_t(n)];
                const quint8 flags = dir == QStringLiteral("R") ? 0x05 : dir == QStringLiteral("T") ? 0x21 : 0x01;
                other->setHiddenCV(24 + m, flags);
                other->setHiddenCV(48 + m, s.EditItem.HiddenCV(n));
                other->setHiddenCV(64 + m, s.EditItem.HiddenCV(n + 8));
                const QString mine = record(s.EditItem, n);
                other->setFunctionName(m, namePart(record(*other, m)) + namePart(mine));
                s.EditItem.setFunctionName(n, namePart(mine) + namePart(record(*other, m)));
                other->setFlagAt(2, u'E');
            }
        }
    }
}

} // namespace outputlinks
