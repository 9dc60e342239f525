/*
 * Tests the item list file format end to end: serialising fixture items against hand-built golden
 * bytes, parsing them back, refusing damaged input, reading and writing through the filesystem,
 * and the Windows-1252 text codec the format uses. The helpers in the anonymous namespace rebuild
 * the exact byte layout with the fixtures' Bytes writer, so any change to what serialise emits
 * must be mirrored here. Each file starts with the 8-byte magic and a 32-bit item count, and each
 * item is a value record followed by a CV record.
 */
#include "ItemFixtures.h"
#include "items/ItemListFile.h"
#include "items/Windows1252.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

using fixtures::Bytes;

namespace {

// The value record of a blank-template item with the given texts, as the format lays it out.
void valueRecord(Bytes &b, const QByteArray &desc, const QByteArray &type, const QByteArray &flags, quint8 fLow,
                 const QList<QByteArray> &names, qint16 indexPages)
{
    // The header claims 17 elements, and that count must match what follows: 12 scalars each
    // behind a u16 tag, four arrays of 8, and the index page count.
    b.u16(0x200C).u16(1).i32(17).i32(0);
    b.u16(8).text(desc).u16(8).text(type).u16(8).text(flags);
    b.u16(11).u16(0x0000);            // Deleted
    b.u16(2).u16(0);                  // Controller
    b.u16(11).u16(0x0000);            // CentreZero
    b.u16(2).u16(28);                 // SpeedSteps
    b.u16(11).u16(0x0000);            // Headlight
    b.u16(17).u8(fLow).u16(17).u8(0); // FunctionsLow, FunctionsHigh
    b.u16(11).u16(0xFFFF);            // Forward
    b.u16(2).u16(0);                  // Speed
    // The arrays carry their own headers; the byte array and the name array hold their elements
    // untagged, unlike the scalars above.
    b.u16(0x200B).u16(1).i32(8).i32(0);
    for (int i = 0; i < 8; ++i)
        b.u16(0);
    b.u16(0x2002).u16(1).i32(8).i32(0);
    for (int i = 0; i < 8; ++i)
        b.u16(0);
    b.u16(0x2011).u16(1).i32(8).i32(0);
    for (quint8 c : {1, 3, 1, 3, 1, 2, 0, 2})
        b.u8(c);
    b.u16(0x2008).u16(1).i32(8).i32(0);
    for (const auto &n : names)
        b.text(n);
    b.u16(2).u16(quint16(indexPages));
}

// Builds a two-dimensional table of 256 by pages bytes, each bound paired with a zero, with only
// the listed offsets set. The header is 20 bytes, so 4 pages take 20 + 1024 = 1044 bytes.
QByteArray cvRecord(int pages, const QList<QPair<int, quint8>> &set)
{
    QByteArray data(256 * pages, '\0');
    for (const auto &[off, v] : set)
        data[off] = char(v);
    return Bytes().u16(0x2011).u16(2).i32(256).i32(0).i32(pages).i32(0).raw(data).bytes();
}

QByteArray expectedSmallList()
{
    QList<QByteArray> fnames, onames;
    for (int i = 1; i <= 8; ++i) {
        fnames << QByteArray("Function - F") + QByteArray::number(i);
        // Output names are two 24-wide padded fields joined, giving 48 bytes each.
        onames << (QByteArray("Output ") + QByteArray::number(i)).leftJustified(24) +
                      QByteArray("Not Linked").leftJustified(24);
    }
    Bytes b;
    b.raw("MorvaneW").i32(3);
    valueRecord(b, QByteArray("Caf\xE9 \x80"), "Loco", "__P_N00___", 0, fnames, 0);
    // The first item has no index pages, so its CV record has the plain 4 pages.
    b.raw(cvRecord(4, {{0, 3}, {28, 6}}));
    valueRecord(b, "Yard points", "Access'y", "__P_N00Y__", 0x05, onames, 1);
    // Offset 4 * 256 = 1024 is the first byte of the fifth page, the index page.
    b.raw(cvRecord(5, {{0, 2}, {4 * 256, 0x5A}}));
    valueRecord(b, "Coal drag", "Consist", "___SN00___", 0, fnames, 0);
    b.raw(cvRecord(4, {{18, 12}, {50, 3}}));
    return b.bytes();
}

} // namespace

TEST(ItemListFile, SmallListMatchesTheGoldenBytesAndReadsBack)
{
    const auto items = fixtures::smallList();
    QByteArray bytes;
    ASSERT_TRUE(ItemListFile::serialise(items, bytes));
    EXPECT_EQ(bytes.toHex(), expectedSmallList().toHex());

    // Size of one item: 12 + (166 + d + t + 10 + c) + 1044.
    QByteArray one;
    ASSERT_TRUE(ItemListFile::serialise({items[0]}, one));
    // 12 + (166 + 6 + 4 + 10 + 104) + 1044 = 1346, where 6 and 4 are the description and type
    // lengths and each "Function - Fn" name is 13 bytes.
    EXPECT_EQ(one.size(), 12 + (166 + 6 + 4 + 10 + 8 * 13) + 1044);

    // The second argument caps how many items are read, as the clipped case below shows.
    const auto r = ItemListFile::parse(bytes, 32704);
    ASSERT_TRUE(r.ok()) << r.detail.toStdString();
    ASSERT_EQ(r.items.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(r.items[i], items[i]) << i;
    EXPECT_EQ(r.items[0].Description(), QStringLiteral("Café €"));
    EXPECT_EQ(r.items[1].pageCount(), 5);
}

TEST(ItemListFile, ReaderAcceptsBothOrdersOfTheCVBounds)
{
    // Four index pages give an 8-page CV record, and (4, 255) is its very last byte.
    clsItem item = clsItem::blankTemplate();
    item.setIndexPages(4);
    item.setIndexCV(4, 255, 0x77);
    QByteArray bytes;
    ASSERT_TRUE(ItemListFile::serialise({item}, bytes));
    // 2068 = the 20-byte header + 8 * 256 data bytes.
    EXPECT_EQ(bytes.size() - 12 - (166 + 10 + 4 + 10 + 8 * 13), 2068); // CV record of 8 pages

    // Swap the pairs (256, 0) and (8, 0) in place: the data stays page by page.
    const qsizetype cvAt = bytes.size() - 2068;
    QByteArray swapped = bytes;
    // After the u16 type and u16 count, the pair (256, 0) sits at +4 and (pages, 0) at +12, each 8
    // bytes.
    const QByteArray pairA = bytes.mid(cvAt + 4, 8), pairB = bytes.mid(cvAt + 12, 8);
    swapped.replace(cvAt + 4, 8, pairB);
    swapped.replace(cvAt + 12, 8, pairA);
    ASSERT_NE(swapped, bytes);
    for (const auto &b : {bytes, swapped}) {
        const auto r = ItemListFile::parse(b, 100);
        ASSERT_TRUE(r.ok()) << r.detail.toStdString();
        EXPECT_EQ(r.items[0].IndexCV(4, 255), 0x77);
        EXPECT_EQ(r.items[0], item);
    }
}

TEST(ItemListFile, OlderFlagsAreWidenedOnRead)
{
    auto items = fixtures::smallList();
    // Both short flag strings come back padded to the 10-character form; items[1] loses its
    // original "Y" because the short value replaced it before saving.
    items[0].setItemFlags(QStringLiteral("__P_"));
    items[1].setItemFlags(QStringLiteral("__P_N00"));
    QByteArray bytes;
    ASSERT_TRUE(ItemListFile::serialise(items, bytes));
    const auto r = ItemListFile::parse(bytes, 100);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.items[0].ItemFlags(), QStringLiteral("__P_N00___"));
    EXPECT_EQ(r.items[1].ItemFlags(), QStringLiteral("__P_N00___"));
    EXPECT_EQ(r.items[2].ItemFlags(), QStringLiteral("___SN00___"));
}

TEST(ItemListFile, DamagedFilesAreRefusedWhole)
{
    QByteArray good;
    ASSERT_TRUE(ItemListFile::serialise(fixtures::smallList(), good));
    auto withCount = [&](qint32 n) {
        QByteArray b = good;
        // The count follows the 8-byte magic.
        qToLittleEndian(n, b.data() + 8);
        return b;
    };
    auto withIndexPages = [&](quint16 n) {
        // Element 16 of the first item: the two bytes before its CV record (4 pages, 1044 bytes).
        const auto items = fixtures::smallList();
        QByteArray first;
        ItemListFile::serialise({items[0]}, first);
        QByteArray b = good;
        // The first item ends at the same offset in both buffers, so its index page count is the
        // u16 just before its 1044-byte CV record.
        qToLittleEndian(n, b.data() + first.size() - 1044 - 2);
        return b;
    };
    using S = ItemListFile::ReadResult::Status;
    const struct {
        const char *name;
        QByteArray bytes;
        S status;
    } cases[] = {
        {"magic in other case", QByteArray("morvaneW") + good.mid(8), S::BadMagic},
        {"other magic", QByteArray("MorvaneX") + good.mid(8), S::BadMagic},
        {"shorter than the magic", good.left(5), S::BadMagic},
        {"no count", good.left(10), S::Damaged},
        {"truncated in the last item", good.left(good.size() - 1), S::Damaged},
        {"count past the items", withCount(4), S::Damaged},
        {"negative count", withCount(-1), S::Damaged},
        {"index pages the CV record cannot hold", withIndexPages(3), S::Damaged},
        {"negative index pages", withIndexPages(0xFFFF), S::Damaged},
        {"text length past the end", good.left(12 + 10) + QByteArray("\xFF\xFF", 2) + good.mid(24), S::Damaged},
    };
    for (const auto &c : cases) {
        const auto r = ItemListFile::parse(c.bytes, 32704);
        EXPECT_EQ(r.status, c.status) << c.name;
        // Every refused case, whatever its status, must hand back no items at all.
        EXPECT_TRUE(r.items.empty()) << c.name;
        // Only damage is required to explain itself in detail.
        if (c.status == S::Damaged) {
            EXPECT_FALSE(r.detail.isEmpty()) << c.name;
        }
    }

    // A count of zero is an empty list; a count above the limit reads only the limit.
    EXPECT_TRUE(ItemListFile::parse(withCount(0), 100).ok());
    // A stored count of 40000 with a limit of 2 reads two items and keeps the stored count for the
    // caller.
    const auto clipped = ItemListFile::parse(withCount(40000), 2);
    ASSERT_TRUE(clipped.ok());
    EXPECT_EQ(clipped.items.size(), 2u);
    EXPECT_EQ(clipped.storedCount, 40000);
}

TEST(ItemListFile, ItemsPastAShortCountAreReadAndReported)
{
    // The next save would drop every item past the count without a word: they are read, and the list is told.
    QByteArray good;
    ASSERT_TRUE(ItemListFile::serialise(fixtures::smallList(), good));
    QByteArray shortCount = good;
    qToLittleEndian(qint32(1), shortCount.data() + 8);
    const auto r = ItemListFile::parse(shortCount, 100);
    ASSERT_TRUE(r.ok()) << r.detail.toStdString();
    EXPECT_EQ(r.items.size(), 3u);
    EXPECT_EQ(r.items[2].Description(), fixtures::smallList()[2].Description());
    // The warning names both the stored count and how many items were actually found.
    EXPECT_TRUE(r.warning.contains(QLatin1String("count is 1"))) << r.warning.toStdString();
    EXPECT_TRUE(r.warning.contains(QLatin1String("3 items"))) << r.warning.toStdString();
    EXPECT_TRUE(ItemListFile::parse(good, 100).warning.isEmpty());

    // Bytes after the counted items that are no whole item: the file is damaged, nothing is read.
    for (const QByteArray &tail : {QByteArray("\x00", 1), good.mid(12, 40)}) {
        const auto damaged = ItemListFile::parse(good + tail, 100);
        EXPECT_EQ(damaged.status, ItemListFile::ReadResult::Status::Damaged) << tail.size();
        EXPECT_TRUE(damaged.items.empty());
    }
}

// Counts a damaged file claims are held to the records' layout before anything is built: a value record of
// twenty million empty values is refused at its header, and a CV table of tagged bytes costs a byte each.
TEST(ItemListFile, RecordsAreHeldToTheirLayoutBeforeTheirElementsAreBuilt)
{
    const qint32 huge = 20'000'000;
    Bytes crafted;
    crafted.raw("MorvaneW").i32(1).u16(0x200C).u16(1).i32(huge).i32(0);
    QByteArray bytes = crafted.bytes();
    // Zeros are appended so the claim is not refused merely for running past the end of the
    // buffer.
    bytes.append(QByteArray(qsizetype(huge) * 2, '\0'));
    const auto r = ItemListFile::parse(bytes, 100);
    EXPECT_EQ(r.status, ItemListFile::ReadResult::Status::Damaged);
    EXPECT_TRUE(r.detail.contains(QStringLiteral("larger than the record holds"))) << r.detail.toStdString();

    // The same table of four pages written as tagged bytes reads as the byte table it is.
    Bytes b;
    b.raw("MorvaneW").i32(1);
    valueRecord(b, "Tagged", "Loco", "__P_N00___", 0, {"a", "b", "c", "d", "e", "f", "g", "h"}, 0);
    // The table header matches cvRecord's layout for 4 pages, but its 1024 elements are each
    // written as a u16 tag of 17 plus one byte, 3 bytes apiece.
    b.u16(0x200C).u16(2).i32(256).i32(0).i32(4).i32(0);
    for (int i = 0; i < 256 * 4; ++i)
        b.u16(17).u8(quint8(i == 28 ? 6 : 0));
    const auto tagged = ItemListFile::parse(b.bytes(), 100);
    ASSERT_TRUE(tagged.ok()) << tagged.detail.toStdString();
    EXPECT_EQ(tagged.items[0].MainCV(28), 6);

    // A tagged table element that is not a byte is damage.
    Bytes bad;
    bad.raw("MorvaneW").i32(1);
    valueRecord(bad, "Tagged", "Loco", "__P_N00___", 0, {"a", "b", "c", "d", "e", "f", "g", "h"}, 0);
    // The first element is tagged 2 with the value 300, which does not fit a byte; the remaining
    // 1023 elements are well-formed.
    bad.u16(0x200C).u16(2).i32(256).i32(0).i32(4).i32(0).u16(2).u16(300);
    for (int i = 1; i < 256 * 4; ++i)
        bad.u16(17).u8(0);
    EXPECT_EQ(ItemListFile::parse(bad.bytes(), 100).status, ItemListFile::ReadResult::Status::Damaged);
}

// A device or a pipe named as a list is refused at once instead of being read for ever or waited on.
TEST(ItemListFile, OnlyRegularFilesAreRead)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.itl"));
    // mkfifo returns 0 on success; failing here would make the loop below meaningless.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A FIFO, a character device and a directory must all fail the same way, with the same error
    // number.
    for (const QString &path : {fifo, QStringLiteral("/dev/zero"), dir.path()}) {
        const auto r = ItemListFile::read(path, 100);
        EXPECT_EQ(r.status, ItemListFile::ReadResult::Status::OpenFailed) << path.toStdString();
        EXPECT_EQ(r.errorNumber, 75) << path.toStdString();
    }
}

TEST(ItemListFile, SavedCopiesDropRunTimeState)
{
    clsItem loco = fixtures::smallList()[0];
    // The test expects the first two flag characters to be cleared on save, while the rest stay as
    // they are.
    loco.setItemFlags(QStringLiteral("AEPSN00___"));
    loco.setController(19);
    loco.setForward(false);
    loco.setSpeed(20);
    loco.setHeadlight(true);
    loco.setFunctionsLow(1);
    loco.setFunctionsHigh(2);
    loco.setCentreZero(true);
    const clsItem saved = ItemListFile::preparedForSave(loco, false);
    EXPECT_EQ(saved.ItemFlags(), QStringLiteral("__PSN00___"));
    EXPECT_EQ(saved.Controller(), 0);
    EXPECT_TRUE(saved.Forward());
    EXPECT_EQ(saved.Speed(), 0);
    EXPECT_FALSE(saved.Headlight());
    EXPECT_EQ(saved.FunctionsLow(), 0);
    EXPECT_EQ(saved.FunctionsHigh(), 0);
    EXPECT_TRUE(saved.CentreZero());
    // CentreZero survives a save unless the second argument is true.
    EXPECT_FALSE(ItemListFile::preparedForSave(loco, true).CentreZero());
    // preparedForSave returns a copy; the item passed in keeps its running values.
    EXPECT_EQ(loco.Speed(), 20); // the open list keeps its running state

    clsItem acc = fixtures::smallList()[1];
    acc.setFunctionsHigh(3);
    // For this accessory fixture both function bytes survive the save, unlike the loco's.
    EXPECT_EQ(ItemListFile::preparedForSave(acc, false).FunctionsLow(), 0x05);
    EXPECT_EQ(ItemListFile::preparedForSave(acc, false).FunctionsHigh(), 3);
}

TEST(ItemListFile, WriteReplacesAFileOnlyWhenComplete)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Yard.itl"));
    ASSERT_TRUE(ItemListFile::write(path, fixtures::smallList()).ok());
    const auto r = ItemListFile::read(path, 100);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.items.size(), 3u);

    // A text too long for the file fails before anything is touched.
    auto items = fixtures::smallList();
    items[0].setFunctionName(0, QString(70000, u'x'));
    const auto w = ItemListFile::write(path, items);
    EXPECT_FALSE(w.ok());
    // The failed write leaves the earlier three-item file readable and unchanged.
    EXPECT_EQ(ItemListFile::read(path, 100).items.size(), 3u);

    // A path whose directory does not exist cannot be created and reports CannotCreate.
    EXPECT_EQ(ItemListFile::write(dir.filePath(QStringLiteral("missing/x.itl")), fixtures::smallList()).status,
              ItemListFile::WriteResult::Status::CannotCreate);
    EXPECT_EQ(ItemListFile::read(dir.filePath(QStringLiteral("none.itl")), 100).errorNumber, 53);
}

TEST(Windows1252, RoundTripsTheCodePage)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    // Every byte 0 to 255 decodes and encodes back to itself.
    EXPECT_EQ(Windows1252::encode(Windows1252::decode(all)), all);
    EXPECT_EQ(Windows1252::decode(QByteArray("\x80\x99\xE9", 3)), QStringLiteral("€™é"));
    // Characters outside the code page become one '?' each, including the emoji that QString
    // stores as a surrogate pair, so encoding goes by code point.
    EXPECT_EQ(Windows1252::encode(QStringLiteral("Ω😀x")), QByteArray("??x"));
}
