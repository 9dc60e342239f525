/*
 * Checks the mimic set codec against byte fixtures built without it: a 16-byte header, a 32-bit
 * little-endian diagram count, then one record per diagram of tagged scalars and 16 by 16 grids.
 * Bytes and emptyRecord build the expected bytes, and the k-offsets, poke16 and the damaged-file
 * lambda patch single cells. Each test compares serialise output byte for byte, parses
 * hand-damaged input, or round-trips through write and read in a temporary directory. A refused
 * parse is expected to give no diagrams, plus a status and an errorNumber.
 */
#include "mimic/MimicFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Fixture bytes written out by hand from the file layout, independent of the codec.
struct Bytes {
    // Each helper appends to this buffer and returns *this so calls chain; every multi-byte value
    // goes low byte first.
    QByteArray b;
    Bytes &u16(quint16 v)
    {
        b.append(char(v & 0xFF)).append(char(v >> 8));
        return *this;
    }
    // Writes the two's-complement bits of v, so -3 becomes FD FF FF FF, low byte first.
    Bytes &i32(qint32 v)
    {
        for (int i = 0; i < 4; ++i)
            b.append(char((quint32(v) >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes &raw(const QByteArray &x)
    {
        b.append(x);
        return *this;
    }
    // A 20-byte grid header: the type code, 2, then 16, 0, 16, 0 as 32-bit values. The
    // damaged-file test treats the first 16 as the column count. The cells follow it.
    Bytes &grid(quint16 type) { return u16(type).u16(2).i32(16).i32(0).i32(16).i32(0); }
};

// A record whose every cell is zero or empty, with the given title; `elements` 14 or 12.
QByteArray emptyRecord(const QByteArray &title = {}, int elements = 14, qint16 number = 0)
{
    Bytes r;
    // Record header of 12 bytes; the 32-bit elements value decides whether the last two grids
    // below are present.
    r.u16(0x200C).u16(1).i32(elements).i32(0);
    // The stored diagram number; the reader replaces it with the record's position in the file, as
    // the older-layout test shows.
    r.u16(0x0002).u16(quint16(number));
    // The title length is a 16-bit count of bytes, so a non-empty title shifts every k-offset
    // below by its length.
    r.u16(0x0008).u16(quint16(title.size())).raw(title);
    r.u16(0x000B).u16(0);
    r.u16(0x000B).u16(0);
    // Six grids in fixed order: element codes and path codes at one byte per cell, turnout numbers
    // at two bytes, link targets at one byte, then two grids of 512 bytes. kLinks and kBlocks step
    // over them.
    r.grid(0x2011).raw(QByteArray(256, '\0'));
    r.grid(0x2011).raw(QByteArray(256, '\0'));
    r.grid(0x2002).raw(QByteArray(512, '\0'));
    r.grid(0x2011).raw(QByteArray(256, '\0'));
    r.grid(0x2008).raw(QByteArray(512, '\0'));
    r.grid(0x2002).raw(QByteArray(512, '\0'));
    r.u16(0x0002).u16(0);
    r.u16(0x0002).u16(0);
    // Only the 14-element layout has these last two grids, holding block numbers and then two-byte
    // cells; a 12-element record is 2460 bytes against 3524.
    if (elements == 14) {
        r.grid(0x2002).raw(QByteArray(512, '\0'));
        r.grid(0x2008).raw(QByteArray(512, '\0'));
    }
    return r.b;
}

// The count is written as given, so tests can make it disagree with the records that follow, or
// make it negative.
QByteArray file(const QByteArray &header, qint32 count, const QByteArray &records)
{
    return Bytes().raw(header).i32(count).raw(records).b;
}

// Offsets inside a record of the 14-element layout with an empty title.
constexpr int kElements = 12 + 4 + 4 + 4 + 4 + 20; // first element code
// Each grid is its 20-byte header plus 16 * 16 cells of one or two bytes, e.g. kPaths = 48 + 256 +
// 20 = 324.
constexpr int kPaths = kElements + 256 + 20;
constexpr int kTurnouts = kPaths + 256 + 20;
constexpr int kLinks = kTurnouts + 512 + 20;
// Blocks follow the links grid, the two 512-byte grids with their headers (532 each) and the two
// 4-byte scalars (8).
constexpr int kBlocks = kLinks + 256 + 532 + 532 + 8 + 20;

// Little-endian like Bytes::u16; the caller must keep at + 1 inside b.
void poke16(QByteArray &b, int at, quint16 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

} // namespace

TEST(MimicFile, EmptyRecordAndEmptySetAreByteForByteTheLayout)
{
    clsMimic m = clsMimic::blank();
    m.Title.clear();
    const QByteArray rec = MimicFile::serialiseRecord(m);
    // 12 header bytes, 16 bytes of scalars with an empty title, six grids totalling 2424, 8 bytes
    // of scalars and two grids of 532 each add up to 3524.
    EXPECT_EQ(rec.size(), 3524);
    EXPECT_EQ(rec, emptyRecord());

    QByteArray set;
    ASSERT_TRUE(MimicFile::serialise({}, set));
    // An empty set is just the 16-byte header and a zero count.
    EXPECT_EQ(set.size(), 20);
    EXPECT_EQ(set, file("MorvaneM.....BT.", 0, {}));
}

TEST(MimicFile, CellsFollowRowByRowWithTheColumnFirst)
{
    clsMimic m;
    m.setCellElement(3, 0, 0x10);
    m.setCellPath(3, 0, 0x22);
    m.setCellTurnout(1, 2, 3005);
    m.setCellBlock(0, 1, 0x1007); // occupied mark is never written
    const QByteArray rec = MimicFile::serialiseRecord(m);
    QByteArray want = emptyRecord();
    // Column 3 of row 0 is byte 3 of a one-byte grid: the cell index is row * 16 + column.
    want[kElements + 3] = char(0x10);
    want[kPaths + 3] = char(0x22);
    // Column 1, row 2 is index 33, so it sits at byte 66 of the two-byte turnout grid.
    poke16(want, kTurnouts + 2 * (2 * 16 + 1), 3005);
    // Only 0x0007 of the 0x1007 set on the cell appears; the 0x1000 bit is dropped on write.
    poke16(want, kBlocks + 2 * 16, 0x0007);
    EXPECT_EQ(rec, want);
}

TEST(MimicFile, ASetReadBackIsTheSetWritten)
{
    clsMimic a = clsMimic::blank();
    a.Title = QStringLiteral("Goods Yard é");
    a.Number = 1;
    a.Shown = true;
    a.Options = 128;
    a.place(2, 3, 0xA4, 12);
    a.setCellText(4, 5, QStringLiteral("North"));
    // The parser refuses a link past the diagram count, so a and b link to each other only as 1
    // and 2.
    a.setCellLinkMimic(4, 5, 2);
    a.place(4, 5, 0xE0);
    a.setCellAttrib(2, 3, 0x0180);
    a.setCellBlock(6, 6, 0x0042);
    a.setCellBlockName(6, 6, QStringLiteral("Platform 1"));
    clsMimic b = clsMimic::blank();
    b.Number = 2;
    b.place(0, 0, 0xF0);
    b.setCellText(0, 0, QStringLiteral("North"));
    b.setCellLinkMimic(0, 0, 1);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("set.lmd"));
    ASSERT_TRUE(MimicFile::write(path, {a, b}).ok());
    const auto r = MimicFile::read(path);
    ASSERT_TRUE(r.ok()) << r.detail.toStdString();
    ASSERT_EQ(r.diagrams.size(), 2u);
    EXPECT_EQ(r.diagrams[0], a);
    EXPECT_EQ(r.diagrams[1], b);
    // The flags for an upgraded older layout stay clear for a file in the current layout.
    EXPECT_FALSE(r.noBlocks || r.noPaths);
}

TEST(MimicFile, OlderLayoutsAreReadAndUpgraded)
{
    // Neither "B" nor "T": 12-element records, path codes derived from the element codes.
    QByteArray rec = emptyRecord({}, 12, 9);
    const int elements = kElements, paths = kPaths;
    const std::pair<int, std::pair<int, int>> cells[] = {{0, {0xD8, 0x12}}, {1, {0x21, 0x23}}, {2, {0x10, 0x77}},
                                                         {3, {0x80, 0x05}}, {4, {0xE1, 0x02}}, {5, {0xB4, 0x23}}};
    for (const auto &[i, codes] : cells) {
        rec[elements + i] = char(codes.first);
        // Cells 2, 3 and 4 store the path code the test expects, while 0, 1 and 5 store zero and
        // expect one derived from the element code.
        rec[paths + i] = char(i == 2 ? 0x77 : i == 3 ? 0x05 : i == 4 ? 0x02 : 0x00);
    }
    // The header has neither B nor T, so the reader takes 12-element records.
    const auto r = MimicFile::parse(file("MorvaneM........", 1, rec));
    ASSERT_TRUE(r.ok()) << r.detail.toStdString();
    EXPECT_TRUE(r.noBlocks);
    EXPECT_TRUE(r.noPaths);
    const clsMimic &m = r.diagrams.at(0);
    EXPECT_EQ(m.Number, 1); // the position in the file, not the stored number
    for (const auto &[i, codes] : cells)
        EXPECT_EQ(m.CellPath(i, 0), codes.second) << "cell " << i;
    // There is no block grid in this layout, so block numbers read as zero.
    EXPECT_EQ(m.CellBlock(0, 0), 0);

    // "B" without "T": 14 elements, stored paths derived.
    QByteArray rec14 = emptyRecord();
    rec14[kElements] = char(0xA8);
    const auto r2 = MimicFile::parse(file("MorvaneM.....B..", 1, rec14));
    ASSERT_TRUE(r2.ok());
    EXPECT_FALSE(r2.noBlocks);
    // The single element code 0xA8 yields path 0x32 even though the stored path grid is all zero.
    EXPECT_EQ(r2.diagrams.at(0).CellPath(0, 0), 0x32);
}

TEST(MimicFile, CountsAreCappedAndNegativeCountsAreRefused)
{
    QByteArray many;
    for (int i = 0; i < 32; ++i)
        many += emptyRecord();
    // The count claims 40 but only 32 records follow; parse still succeeds with 32 diagrams,
    // numbered 1 to 32 by position.
    const auto r = MimicFile::parse(file("MorvaneM.....BT.", 40, many));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.diagrams.size(), 32u);
    EXPECT_EQ(r.diagrams.back().Number, 32);
    const auto zero = MimicFile::parse(file("MorvaneM.....BT.", 0, {}));
    ASSERT_TRUE(zero.ok());
    EXPECT_TRUE(zero.diagrams.empty());
    // No save writes a negative count: an empty set read from one would hide that the file is damaged.
    const auto negative = MimicFile::parse(file("MorvaneM.....BT.", -3, {}));
    // The negative count itself must appear in the detail text.
    EXPECT_EQ(negative.status, MimicFile::ReadResult::Status::Damaged);
    EXPECT_TRUE(negative.detail.contains(QLatin1String("-3"))) << negative.detail.toStdString();
}

TEST(MimicFile, DamagedOrForeignFilesAreRefusedWhole)
{
    const QByteArray good = file("MorvaneM.....BT.", 2, emptyRecord() + emptyRecord());
    struct Case {
        const char *what;
        QByteArray bytes;
        MimicFile::ReadResult::Status status;
        int number;
    };
    // Patches the second record of good, 20 + 3524 bytes in, either one byte or a little-endian
    // word, so the first record stays valid.
    auto with = [&](int at, quint16 v, bool byte = false) {
        QByteArray b = good;
        if (byte)
            b[20 + 3524 + at] = char(v);
        else
            poke16(b, 20 + 3524 + at, v);
        return b;
    };
    // The expected errorNumber is 0 for a header mismatch, 62 where the bytes end before the count
    // or the records claimed, and 13 where a record's content breaks the layout.
    const Case cases[] = {
        {"foreign header", file("MorvaneW.....BT.", 0, {}), MimicFile::ReadResult::Status::BadHeader, 0},
        {"too short for a header", QByteArray("Mor"), MimicFile::ReadResult::Status::BadHeader, 0},
        {"no count", QByteArray("MorvaneM.....BT.\x01", 17), MimicFile::ReadResult::Status::Damaged, 62},
        {"ends inside the second record", good.left(good.size() - 1), MimicFile::ReadResult::Status::Damaged, 62},
        {"count larger than the records", file("MorvaneM.....BT.", 3, emptyRecord() + emptyRecord()),
         MimicFile::ReadResult::Status::Damaged, 62},
        {"12 elements in a file with blocks", file("MorvaneM.....BT.", 1, emptyRecord({}, 12)),
         MimicFile::ReadResult::Status::Damaged, 13},
        {"wrong record type", with(0, 0x2002), MimicFile::ReadResult::Status::Damaged, 13},
        {"title is not text", with(16, 0x0002), MimicFile::ReadResult::Status::Damaged, 13},
        {"grid of 15 columns", with(kElements - 16, 15), MimicFile::ReadResult::Status::Damaged, 13},
        {"unknown element code", with(kElements + 7, 0x93, true), MimicFile::ReadResult::Status::Damaged, 13},
        {"turnout 2045", with(kTurnouts + 4, 2045), MimicFile::ReadResult::Status::Damaged, 13},
        {"turnout 3000", with(kTurnouts + 4, 3000), MimicFile::ReadResult::Status::Damaged, 13},
        {"turnout 5045", with(kTurnouts + 4, 5045), MimicFile::ReadResult::Status::Damaged, 13},
        {"link to diagram 3 of 2", with(kLinks + 9, 3, true), MimicFile::ReadResult::Status::Damaged, 13},
        {"block word with stray bits", with(kBlocks + 6, 0x8001), MimicFile::ReadResult::Status::Damaged, 13},
    };
    for (const Case &c : cases) {
        const auto r = MimicFile::parse(c.bytes);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.errorNumber, c.number) << c.what;
        // A refused file yields no diagrams at all, even when its first record was valid.
        EXPECT_TRUE(r.diagrams.empty()) << c.what;
    }
    // The edge values themselves are fine.
    for (quint16 t : {0, 2044, 3001, 5044})
        EXPECT_TRUE(MimicFile::parse(with(kTurnouts + 4, t)).ok()) << t;
    EXPECT_TRUE(MimicFile::parse(with(kLinks + 9, 2, true)).ok());
}

TEST(MimicFile, WritingReplacesAFileOnlyWhenTheNewOneIsComplete)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/set.lmd"));
    const auto w = MimicFile::write(missing, {clsMimic::blank()});
    EXPECT_FALSE(w.ok());
    // A failed write leaves nothing at the target path.
    EXPECT_FALSE(QFile::exists(missing));

    const QString path = dir.filePath(QStringLiteral("set.lmd"));
    ASSERT_TRUE(MimicFile::write(path, {clsMimic::blank()}).ok());
    clsMimic longText = clsMimic::blank();
    // Text this long makes the second write fail; the read after it must still find the blank
    // diagram's title, so the first file was left untouched.
    longText.setCellText(0, 0, QString(70000, u'x'));
    EXPECT_FALSE(MimicFile::write(path, {longText}).ok());
    const auto r = MimicFile::read(path);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.diagrams.at(0).Title, QStringLiteral("New Layout Mimic"));
    // A file that does not exist is reported with errorNumber 53.
    EXPECT_EQ(MimicFile::read(dir.filePath(QStringLiteral("none.lmd"))).errorNumber, 53);
}

TEST(MimicFile, OnlyARegularFileIsRead)
{
    // A set named by the settings alone (automatic load) must not hold the program on a device or a pipe.
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.lmd"));
    // A named pipe in the temporary directory; a plain open of it for reading would wait for a
    // writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // /dev/zero is a character device whose reads never reach an end.
    for (const QString &path : {fifo, QStringLiteral("/dev/zero")}) {
        const auto r = MimicFile::read(path);
        EXPECT_EQ(r.status, MimicFile::ReadResult::Status::OpenFailed) << path.toStdString();
        EXPECT_EQ(r.errorNumber, 75) << path.toStdString();
        EXPECT_TRUE(r.detail.contains(QLatin1String("not a regular file"))) << r.detail.toStdString();
    }
}

// Texts the file stores in Windows-1252: those holding other characters are named before a save turns them
// into "?"; the code page's own characters (accents, the euro sign) pass.
TEST(MimicFile, TextsTheFileCannotHoldAreNamed)
{
    clsMimic first = clsMimic::blank();
    // The euro sign and é are both in Windows-1252, so this title is not listed.
    first.Title = QStringLiteral("Gare de Lyon \u20AC \u00E9");
    first.setCellText(1, 1, QStringLiteral("Plain"));
    first.setCellText(2, 1, QStringLiteral("North \u2192 South"));
    // The same text in two cells of one diagram is listed once.
    first.setCellText(3, 1, QStringLiteral("North \u2192 South"));
    clsMimic second = clsMimic::blank();
    second.Title = QStringLiteral("Yard \u03A9");
    second.setCellBlockName(4, 4, QStringLiteral("Shed \U0001F682"));
    const std::vector<MimicFile::LostText> lost = MimicFile::textsNotHeld({first, second});
    // Each entry pairs the 1-based diagram number with the text; within diagram 2 the title comes
    // before the block name.
    const std::vector<MimicFile::LostText> expected{{1, QStringLiteral("North \u2192 South")},
                                                    {2, QStringLiteral("Yard \u03A9")},
                                                    {2, QStringLiteral("Shed \U0001F682")}};
    EXPECT_EQ(lost, expected);
    // The blank diagram adds nothing, leaving only the arrow text of the first.
    EXPECT_TRUE(MimicFile::textsNotHeld({first, clsMimic::blank()}).size() == 1);
}
