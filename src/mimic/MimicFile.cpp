#include "mimic/MimicFile.h"

#include "items/Windows1252.h"

#include "platform/CheckedFile.h"
#include "platform/WholeFile.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>

namespace {

constexpr quint16 kInteger = 0x0002, kText = 0x0008, kBoolean = 0x000B, kTagged = 0x000C, kByte = 0x0011;
constexpr quint16 kArray = 0x2000;

class Writer
{
public:
    explicit Writer(QByteArray &out) : m_out(out) {}
    void u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        m_out.append(b, 2);
    }
    void i32(qint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        m_out.append(b, 4);
    }
    bool text(const QString &s)
    {
        const QByteArray bytes = Windows1252::encode(s);
        if (bytes.size() > 0xFFFF)
            return false;
        u16(quint16(bytes.size()));
        m_out.append(bytes);
        return true;
    }
    void gridHeader(quint16 type)
    {
        u16(kArray | type);
        u16(2);
        for (int d = 0; d < 2; ++d) {
            i32(clsMimic::Size);
            i32(0);
        }
    }

private:
    QByteArray &m_out;
};

class Reader
{
public:
    explicit Reader(const QByteArray &in) : m_in(in) {}
    bool failed() const { return !m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    int errorNumber() const { return m_number; }

    quint16 u16()
    {
        if (!need(2))
            return 0;
        const quint16 v = qFromLittleEndian<quint16>(m_in.constData() + m_pos);
        m_pos += 2;
        return v;
    }
    qint32 i32()
    {
        if (!need(4))
            return 0;
        const qint32 v = qFromLittleEndian<qint32>(m_in.constData() + m_pos);
        m_pos += 4;
        return v;
    }
    quint8 u8()
    {
        if (!need(1))
            return 0;
        return quint8(m_in.at(m_pos++));
    }
    QString text()
    {
        const quint16 n = u16();
        if (!need(n))
            return {};
        const QString s = Windows1252::decode(m_in.constData() + m_pos, n);
        m_pos += n;
        return s;
    }
    void expectType(quint16 want, const QString &what)
    {
        const quint16 got = u16();
        if (!failed() && got != want)
            bad(QStringLiteral("%1 has type %2, not %3")
                    .arg(what)
                    .arg(got, 4, 16, QLatin1Char('0'))
                    .arg(want, 4, 16, QLatin1Char('0')));
    }
    void expectGrid(quint16 type, const QString &what)
    {
        expectType(kArray | type, what);
        if (failed())
            return;
        if (u16() != 2)
            return bad(what + QStringLiteral(" is not a 16 x 16 grid"));
        for (int d = 0; d < 2 && !failed(); ++d) {
            const qint32 count = i32(), lower = i32();
            if (!failed() && (count != clsMimic::Size || lower != 0))
                bad(what + QStringLiteral(" is not a 16 x 16 grid"));
        }
    }
    void bad(const QString &why)
    {
        if (m_error.isEmpty()) {
            m_error = why;
            m_number = 13;
        }
    }

private:
    bool need(qsizetype n)
    {
        if (failed())
            return false;
        if (n > m_in.size() - m_pos) {
            m_error = QStringLiteral("the file ends in the middle of a diagram");
            m_number = 62;
            return false;
        }
        return true;
    }

    const QByteArray &m_in;
    qsizetype m_pos = MimicFile::HeaderSize + 4;
    QString m_error;
    int m_number = 0;
};

// The path codes of files written before paths were stored.
std::uint8_t derivedPath(std::uint8_t e, std::uint8_t stored)
{
    switch (e) {
    case 0x20:
    case 0x21:
    case 0x22:
        return 0x23;
    case 0x30:
    case 0x31:
    case 0x32:
        return 0x32;
    case 0x60:
    case 0x61:
    case 0x62:
        return 0x31;
    case 0x70:
    case 0x71:
    case 0x72:
        return 0x13;
    case 0xA4:
    case 0xB4:
        return 0x23;
    case 0xA8:
    case 0xB8:
        return 0x32;
    case 0xC4:
    case 0xD4:
        return 0x21;
    case 0xC8:
    case 0xD8:
        return 0x12;
    default:
        return stored;
    }
}

QString cellName(int i) { return QStringLiteral("column %1, row %2").arg(i % clsMimic::Size).arg(i / clsMimic::Size); }

bool validTurnout(int t) { return (t >= 0 && t <= 2044) || (t >= 3001 && t <= 5044); }

// One record; `count` is the number of diagrams the set will hold (link targets must lie within it).
clsMimic readRecord(Reader &in, int n, bool noBlocks, bool noPaths, int count)
{
    clsMimic m;
    const QString d = QStringLiteral("Diagram %1").arg(n);
    in.expectType(kArray | kTagged, d);
    if (in.failed())
        return m;
    const quint16 dims = in.u16();
    const qint32 elements = in.i32(), lower = in.i32();
    if (in.failed())
        return m;
    if (dims != 1 || lower != 0 || elements != (noBlocks ? 12 : 14))
        in.bad(d + QStringLiteral(" is not a diagram record"));

    in.expectType(kInteger, d + QStringLiteral(" number"));
    m.Number = std::int16_t(in.u16());
    in.expectType(kText, d + QStringLiteral(" title"));
    m.Title = in.text();
    in.expectType(kBoolean, d + QStringLiteral(" shown flag"));
    m.Shown = in.u16() != 0;
    in.expectType(kBoolean, d + QStringLiteral(" arrange flag"));
    m.NoArrange = in.u16() != 0;

    std::array<std::uint8_t, clsMimic::Cells> element{}, path{}, link{};
    std::array<std::int16_t, clsMimic::Cells> turnout{};
    std::array<std::uint16_t, clsMimic::Cells> attrib{}, block{};
    std::array<QString, clsMimic::Cells> text, blockName;
    in.expectGrid(kByte, d + QStringLiteral(" elements"));
    for (auto &v : element)
        v = in.u8();
    in.expectGrid(kByte, d + QStringLiteral(" paths"));
    for (auto &v : path)
        v = in.u8();
    in.expectGrid(kInteger, d + QStringLiteral(" turnouts"));
    for (auto &v : turnout)
        v = std::int16_t(in.u16());
    in.expectGrid(kByte, d + QStringLiteral(" links"));
    for (auto &v : link)
        v = in.u8();
    in.expectGrid(kText, d + QStringLiteral(" cell texts"));
    for (auto &v : text)
        v = in.text();
    in.expectGrid(kInteger, d + QStringLiteral(" attributes"));
    for (auto &v : attrib)
        v = in.u16();
    in.expectType(kInteger, d + QStringLiteral(" spare"));
    m.Spare = std::int16_t(in.u16());
    in.expectType(kInteger, d + QStringLiteral(" options"));
    m.Options = std::int16_t(in.u16());
    if (!noBlocks) {
        in.expectGrid(kInteger, d + QStringLiteral(" blocks"));
        for (auto &v : block)
            v = in.u16();
        in.expectGrid(kText, d + QStringLiteral(" block names"));
        for (auto &v : blockName)
            v = in.text();
    }
    if (in.failed())
        return m;

    for (int i = 0; i < clsMimic::Cells && !in.failed(); ++i) {
        const int c = i % clsMimic::Size, r = i / clsMimic::Size;
        const QString where = d + QStringLiteral(", ") + cellName(i);
        if (!clsMimic::validElement(element[size_t(i)]))
            in.bad(where +
                   QStringLiteral(": unknown element code %1").arg(element[size_t(i)], 2, 16, QLatin1Char('0')));
        else if (!validTurnout(turnout[size_t(i)]))
            in.bad(where + QStringLiteral(": turnout number %1 out of range").arg(turnout[size_t(i)]));
        else if (link[size_t(i)] > count)
            in.bad(where + QStringLiteral(": link to diagram %1, which the set does not hold").arg(link[size_t(i)]));
        else if (block[size_t(i)] & ~(clsMimic::BlockMask | clsMimic::BlockOccupied))
            in.bad(where + QStringLiteral(": block word %1 out of range").arg(block[size_t(i)]));
        m.setCellElement(c, r, element[size_t(i)]);
        m.setCellPath(c, r, noPaths ? derivedPath(element[size_t(i)], path[size_t(i)]) : path[size_t(i)]);
        m.setCellTurnout(c, r, turnout[size_t(i)]);
        m.setCellLinkMimic(c, r, link[size_t(i)]);
        m.setCellText(c, r, text[size_t(i)]);
        m.setCellAttrib(c, r, attrib[size_t(i)]);
        m.setCellBlock(c, r, block[size_t(i)]);
        m.setCellBlockName(c, r, blockName[size_t(i)]);
    }
    return m;
}

} // namespace

MimicFile::ReadResult MimicFile::parse(const QByteArray &bytes)
{
    ReadResult r;
    if (bytes.size() < 8 || !bytes.startsWith("MorvaneM")) {
        r.status = ReadResult::Status::BadHeader;
        return r;
    }
    if (bytes.size() < HeaderSize + 4) {
        r.status = ReadResult::Status::Damaged;
        r.errorNumber = 62;
        r.detail = QStringLiteral("the file ends before its count of diagrams");
        return r;
    }
    r.noBlocks = bytes.at(13) != 'B';
    r.noPaths = bytes.at(14) != 'T';
    const qint32 stored = qFromLittleEndian<qint32>(bytes.constData() + HeaderSize);
    if (stored < 0) {
        // Never written by a save: an empty set loaded from it would hide that the file is damaged.
        r.status = ReadResult::Status::Damaged;
        r.errorNumber = 62;
        r.detail = QStringLiteral("the count of diagrams %1 is negative").arg(stored);
        return r;
    }
    const int count = stored > MaxDiagrams ? MaxDiagrams : int(stored);

    Reader in(bytes);
    for (int j = 0; j < count; ++j) {
        clsMimic m = readRecord(in, j + 1, r.noBlocks, r.noPaths, count);
        if (in.failed()) {
            r.status = ReadResult::Status::Damaged;
            r.errorNumber = in.errorNumber();
            r.detail = in.error();
            r.diagrams.clear();
            return r;
        }
        m.Number = std::int16_t(j + 1);
        r.diagrams.push_back(std::move(m));
    }
    return r;
}

std::vector<MimicFile::LostText> MimicFile::textsNotHeld(const std::vector<clsMimic> &diagrams)
{
    std::vector<LostText> lost;
    int n = 0;
    for (const clsMimic &m : diagrams) {
        ++n;
        auto check = [&](const QString &text) {
            if (text.isEmpty() || Windows1252::holds(text))
                return;
            const LostText t{n, text};
            if (std::find(lost.begin(), lost.end(), t) == lost.end())
                lost.push_back(t);
        };
        check(m.Title);
        for (int r = 0; r < clsMimic::Size; ++r)
            for (int c = 0; c < clsMimic::Size; ++c) {
                check(m.CellText(c, r));
                check(m.CellBlockName(c, r));
            }
    }
    return lost;
}

MimicFile::ReadResult MimicFile::read(const QString &path)
{
    const CheckedRead file = checkedfile::read(path, checkedfile::kMimicSetMax);
    if (!file.ok()) {
        ReadResult r;
        r.status = ReadResult::Status::OpenFailed;
        r.errorNumber = file.errorNumber;
        r.detail = file.reason;
        return r;
    }
    return parse(file.bytes);
}

QByteArray MimicFile::serialiseRecord(const clsMimic &m)
{
    QByteArray out;
    Writer w(out);
    w.u16(kArray | kTagged);
    w.u16(1);
    w.i32(14);
    w.i32(0);
    w.u16(kInteger);
    w.u16(quint16(m.Number));
    w.u16(kText);
    if (!w.text(m.Title))
        return {};
    w.u16(kBoolean);
    w.u16(m.Shown ? 0xFFFF : 0);
    w.u16(kBoolean);
    w.u16(m.NoArrange ? 0xFFFF : 0);
    auto cells = [&](auto each) {
        for (int i = 0; i < clsMimic::Cells; ++i)
            if (!each(i % clsMimic::Size, i / clsMimic::Size))
                return false;
        return true;
    };
    w.gridHeader(kByte);
    cells([&](int c, int r) { return out.append(char(m.CellElement(c, r))), true; });
    w.gridHeader(kByte);
    cells([&](int c, int r) { return out.append(char(m.CellPath(c, r))), true; });
    w.gridHeader(kInteger);
    cells([&](int c, int r) { return w.u16(quint16(m.CellTurnout(c, r))), true; });
    w.gridHeader(kByte);
    cells([&](int c, int r) { return out.append(char(m.CellLinkMimic(c, r))), true; });
    w.gridHeader(kText);
    if (!cells([&](int c, int r) { return w.text(m.CellText(c, r)); }))
        return {};
    w.gridHeader(kInteger);
    cells([&](int c, int r) { return w.u16(m.CellAttrib(c, r)), true; });
    w.u16(kInteger);
    w.u16(quint16(m.Spare));
    w.u16(kInteger);
    w.u16(quint16(m.Options));
    w.gridHeader(kInteger);
    cells([&](int c, int r) { return w.u16(quint16(m.CellBlock(c, r) & ~clsMimic::BlockOccupied)), true; });
    w.gridHeader(kText);
    if (!cells([&](int c, int r) { return w.text(m.CellBlockName(c, r)); }))
        return {};
    return out;
}

bool MimicFile::serialise(const std::vector<clsMimic> &diagrams, QByteArray &out)
{
    out.clear();
    out.append(Header, HeaderSize);
    Writer w(out);
    w.i32(qint32(diagrams.size()));
    for (const clsMimic &m : diagrams) {
        const QByteArray rec = serialiseRecord(m);
        if (rec.isEmpty())
            return false;
        out.append(rec);
    }
    return true;
}

MimicFile::WriteResult MimicFile::write(const QString &path, const std::vector<clsMimic> &diagrams)
{
    WriteResult r;
    QByteArray bytes;
    if (!serialise(diagrams, bytes)) {
        r.status = WriteResult::Status::TextTooLong;
        r.errorNumber = 5;
        r.detail = QStringLiteral("A text of the set is too long to be saved");
        return r;
    }
    const WholeFileResult w = WholeFile::write(path, bytes);
    if (!w.ok()) {
        r.status = w.cannotCreate() ? WriteResult::Status::CannotCreate : WriteResult::Status::WriteFailed;
        r.errorNumber = w.errorNumber;
        r.detail = w.reason;
    }
    return r;
}
