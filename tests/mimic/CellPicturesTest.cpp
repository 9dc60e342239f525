// The 70 cell pictures: keys and descriptions, the picture every element class gets from a full redraw with
// the codes it then stores, and the pictures drawn at any scale.
#include "TestMain.h"
#include "core/MorvaneState.h"
#include "mimic/CellPictures.h"
#include "mimic/DemoMimicSet.h"
#include "mimic/MimicPainter.h"
#include "mimic/MimicPanel.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

TEST(CellPictures, KeysAndDescriptions)
{
    const struct {
        int index;
        const char *key, *description;
    } rows[] = {
        {1, "K0000", "No Element"},        {2, "K1022", "Track CL-CR"},       {8, "K7013", "Track BL-TR"},
        {9, "TA000", "TurnoutCL-TR"},      {12, "TD000", "TurnoutBL-CR"},     {13, "LE002", "Link CR"},
        {14, "LF020", "Link CL"},          {15, "K8000", "Terminal"},         {16, "K1122", "Track CL-CR-O"},
        {17, "K1222", "Track CL-CR-S"},    {29, "K7213", "Track BL-TR-S"},    {30, "TA423", "Turnout CL-TR-N"},
        {31, "TA832", "Turnout CL-TR-R"},  {37, "TD812", "Turnout BL-CR-R"},  {38, "LE012", "Link CR-O"},
        {39, "LE202", "Link CR-S"},        {41, "LF220", "Link CL-S"},        {42, "PasteCell", "PasteCell"},
        {44, "J8000", "Terminal-D"},       {45, "J1122", "Track_CL-CR-OD"},   {58, "J7213", "Track_BL-TR-SD"},
        {59, "SA423", "Turnout_CL-TR-ND"}, {66, "SD812", "Turnout_BL-CR-RD"}, {67, "A0100", "ArrowRGrn"},
        {70, "A0400", "ArrowLRed"},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(CellPictures::key(r.index), QLatin1String(r.key)) << r.index;
        EXPECT_EQ(CellPictures::description(r.index), QLatin1String(r.description)) << r.index;
    }
    for (int i = 1; i <= CellPictures::Count; ++i)
        EXPECT_EQ(CellPictures::find(CellPictures::key(i)), i) << i;
    EXPECT_EQ(CellPictures::occupied(15), 44);
    EXPECT_EQ(CellPictures::occupied(37), 66);
    EXPECT_EQ(CellPictures::occupied(2), 2);
    EXPECT_EQ(CellPictures::occupied(38), 38);
    // The first match wins: a plain key before its occupied twin.
    EXPECT_EQ(CellPictures::findByCode(QStringLiteral("1122")), 16);
}

// What a full redraw shows for each element class and which codes it stores back.
TEST(CellPictures, FullRedrawChoosesThePictureAndStoresItsCodes)
{
    MorvaneState state;
    state.turnoutsOwned().TurnoutTable[12][1] = 1;
    state.turnoutsOwned().TurnoutTable[12][0] = 0x0300; // shown N
    state.turnoutsOwned().TurnoutTable[13][1] = 1;      // shown R
    state.turnoutsOwned().TurnoutTable[14][1] = 1;
    state.turnoutsOwned().TurnoutTable[14][0] = 0x0200 | 0x4000; // shown N, inverted: its second leg shows R
    const struct {
        std::uint8_t element, path;
        quint16 attrib;
        int turnout;
        const char *key;
        std::uint8_t storedElement, storedPath;
        const char *text;
        Qt::Alignment align;
    } rows[] = {
        {0x00, 0x00, 0, 0, "", 0x00, 0x00, "", Qt::AlignCenter},
        {0x12, 0x22, 0, 0, "K1022", 0x10, 0x22, "", Qt::AlignHCenter | Qt::AlignTop},
        {0x11, 0x22, clsMimic::AttrOpenPath, 0, "K1122", 0x11, 0x22, "", Qt::AlignHCenter | Qt::AlignTop},
        {0x20, 0x00, 0, 0, "K2023", 0x20, 0x23, "", Qt::AlignHCenter | Qt::AlignBottom},
        {0x30, 0x32, 0, 0, "K3032", 0x30, 0x32, "", Qt::AlignHCenter | Qt::AlignBottom},
        {0x40, 0x21, 0, 0, "K4021", 0x40, 0x21, "", Qt::AlignHCenter | Qt::AlignTop},
        {0x50, 0x12, 0, 0, "K5012", 0x50, 0x12, "", Qt::AlignHCenter | Qt::AlignTop},
        {0x60, 0x31, 0, 0, "K6031", 0x60, 0x31, "", Qt::AlignCenter},
        {0x70, 0x13, clsMimic::AttrOpenPath, 0, "K7113", 0x71, 0x13, "", Qt::AlignCenter},
        {0xA0, 0x00, 0, 12, "TA423", 0xA4, 0x23, "0012", Qt::AlignHCenter | Qt::AlignBottom},
        {0xB8, 0x32, 0, 12, "TB423", 0xB4, 0x23, "0012", Qt::AlignHCenter | Qt::AlignBottom},
        {0xC4, 0x21, 0, 13, "TC812", 0xC8, 0x12, "0013", Qt::AlignHCenter | Qt::AlignTop},
        {0xD0, 0x00, 0, 3014, "TD812", 0xD8, 0x12, "3014", Qt::AlignHCenter | Qt::AlignTop},
        {0xA4, 0x23, 0, 20, "TA000", 0xA0, 0x00, "0020", Qt::AlignHCenter | Qt::AlignBottom},
        {0xE1, 0x12, 0, 0, "LE002", 0xE0, 0x02, "", Qt::AlignCenter},
        {0xE0, 0x02, clsMimic::AttrOpenPath, 0, "LE012", 0xE0, 0x12, "", Qt::AlignCenter},
        {0xF0, 0x20, clsMimic::AttrOpenPath, 0, "LF120", 0xF1, 0x20, "", Qt::AlignCenter},
        {0x80, 0x00, 0, 0, "K8000", 0x80, 0x00, "", Qt::AlignCenter},
        {0x03, 0x00, 0, 0, "A0300", 0x03, 0x00, "", Qt::AlignCenter},
    };
    MimicState mimic;
    MimicPanel panel(mimic, state);
    clsMimic m = clsMimic::blank();
    for (size_t i = 0; i < std::size(rows); ++i) {
        const int col = int(i % 16), row = int(i / 16);
        m.setCellElement(col, row, rows[i].element);
        m.setCellPath(col, row, rows[i].path);
        m.setCellAttrib(col, row, rows[i].attrib);
        m.setCellTurnout(col, row, std::int16_t(rows[i].turnout));
    }
    mimic.MimicSet = {m};
    mimic.MimicTable[1] = {m.Title, QStringLiteral("1"), QStringLiteral("0000"), QStringLiteral("A")};
    panel.DisplayMimicData(1);
    const clsMimic &d = mimic.MimicSet[0];
    for (size_t i = 0; i < std::size(rows); ++i) {
        const int col = int(i % 16), row = int(i / 16);
        const CellLook look = MimicPainter::look(d, col, row, state);
        EXPECT_EQ(CellPictures::key(look.picture), QLatin1String(rows[i].key)) << "row " << i;
        EXPECT_EQ(d.CellElement(col, row), rows[i].storedElement) << "row " << i;
        EXPECT_EQ(d.CellPath(col, row), rows[i].storedPath) << "row " << i;
        EXPECT_EQ(look.text, QLatin1String(rows[i].text)) << "row " << i;
        EXPECT_EQ(look.align, rows[i].align) << "row " << i;
    }
    EXPECT_EQ(state.turnouts().TurnoutTable[12][2], 1 * 256 + 10 * 16 + 0);
    EXPECT_EQ(state.turnouts().TurnoutTable[14][5], 1 * 256 + 12 * 16 + 0);
}

TEST(CellPictures, BlockNumbersAndTrackedLocosAreShownOnTrack)
{
    MorvaneState state;
    state.trackingOwned().BlockOccupancy[7][0] = 1234;
    clsMimic m = clsMimic::blank();
    m.place(0, 0, 0x10);
    m.setCellBlock(0, 0, 7);
    m.setCellAttrib(0, 0, clsMimic::AttrShowBlock);
    CellLook l = MimicPainter::look(m, 0, 0, state);
    EXPECT_EQ(l.text, QStringLiteral("0007"));
    EXPECT_EQ(l.colour, QColor(0x33, 0x66, 0xFF));
    m.setCellAttrib(0, 0, clsMimic::AttrShowBlock | clsMimic::AttrShowLoco | clsMimic::AttrBold);
    l = MimicPainter::look(m, 0, 0, state);
    EXPECT_EQ(l.text, QStringLiteral("1234"));
    EXPECT_EQ(l.colour, QColor(0x01, 0xAA, 0x33));
    EXPECT_TRUE(l.bold);
}

TEST(CellPictures, ALinksNameKeepsClearOfItsBrace)
{
    // Every link of the demonstration set, at the panel's usual cell sizes: the name, in the font it is drawn
    // in, lies beside the brace and inside the cell.
    MorvaneState state;
    int links = 0;
    for (const clsMimic &m : DemoMimicSet::diagrams())
        for (int r = 0; r < clsMimic::Size; ++r)
            for (int c = 0; c < clsMimic::Size; ++c) {
                const int k = clsMimic::displayClass(m.CellElement(c, r));
                const CellLook look = MimicPainter::look(m, c, r, state);
                if ((k != 13 && k != 14) || look.text.isEmpty())
                    continue;
                ++links;
                for (const QSizeF size : {QSizeF(45, 29), QSizeF(40, 26), QSizeF(60, 40)}) {
                    const QRectF cell(QPointF(100, 50), size);
                    const QRectF area = MimicPainter::textArea(cell, look);
                    const QFont font = MimicPainter::textFont(cell, look, QFont());
                    const QRectF used =
                        QFontMetricsF(font).boundingRect(area, int(look.align) | Qt::TextWordWrap, look.text);
                    const qreal brace = cell.left() + cell.width() *
                                                          (k == 13 ? CellPictures::BraceEast : CellPictures::BraceWest) /
                                                          CellPictures::Width;
                    const QString where = m.Title + QLatin1Char(' ') + look.text + QStringLiteral(" at %1x%2")
                                                                                        .arg(size.width())
                                                                                        .arg(size.height());
                    if (k == 13)
                        EXPECT_LE(used.right(), brace) << qPrintable(where);
                    else
                        EXPECT_GE(used.left(), brace) << qPrintable(where);
                    EXPECT_GE(used.top(), cell.top()) << qPrintable(where);
                    EXPECT_LE(used.bottom(), cell.bottom()) << qPrintable(where);
                }
            }
    EXPECT_GE(links, 6);
}

namespace {
QImage drawn(int index, int scale)
{
    QImage img(CellPictures::Width * scale, CellPictures::Height * scale, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    CellPictures::draw(p, QRectF(img.rect()), index);
    return img;
}
bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}
} // namespace

TEST(CellPictures, PicturesAreDrawnInTheirColoursAtAnyScale)
{
    const QColor purple(128, 0, 128), green(0, 255, 0), red(255, 0, 0), yellow(255, 255, 0);
    for (int scale : {1, 4}) {
        auto at = [&](const QImage &img, double x, double y) { return img.pixelColor(int(x * scale), int(y * scale)); };
        EXPECT_TRUE(near(at(drawn(2, scale), 22, 14.5), purple)) << scale;
        EXPECT_TRUE(near(at(drawn(16, scale), 40, 14.5), green)) << scale;
        EXPECT_TRUE(near(at(drawn(17, scale), 5, 14.5), red)) << scale;
        // Turnout A at N: straight green, branch red; at R the far half of the straight red.
        EXPECT_TRUE(near(at(drawn(30, scale), 40, 14.5), green)) << scale;
        EXPECT_TRUE(near(at(drawn(30, scale), 34, 7), red)) << scale;
        EXPECT_TRUE(near(at(drawn(31, scale), 40, 14.5), red)) << scale;
        EXPECT_TRUE(near(at(drawn(31, scale), 5, 14.5), green)) << scale;
        // Occupied: yellow either side of the line, the line itself in its colour.
        const QImage occ = drawn(45, scale);
        EXPECT_TRUE(near(at(occ, 22, 11), yellow)) << scale;
        EXPECT_TRUE(near(at(occ, 22, 14.5), green)) << scale;
        EXPECT_TRUE(near(at(drawn(15, scale), 22, 1), QColor(0, 128, 128))) << scale;
        EXPECT_TRUE(near(at(drawn(44, scale), 22, 4.5), yellow)) << scale;
        EXPECT_TRUE(near(at(drawn(1, scale), 22, 14.5), Qt::white)) << scale;
    }
}

MORVANE_TEST_MAIN(CellPicturesTest)
{
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
