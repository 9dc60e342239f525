// End to end: the CV editor's Read/Verify dialog against a simulated station, through the program's own link,
// command server and programming-track handshake: a CV the decoder holds is read back into the grid in each
// mode on a serial PowerPro and a PowerCab behind the USB interface; a decoder that does not answer gives the
// failure marks and reports the failure; Cancel ends a run at its next answer; each ending gives back the track,
// the link and the menus.
#include "TestMain.h"
#include "CvEditorStation.h"

#include <QApplication>

class VerifyStation : public CvEditorStation
{
protected:
    frmConfigVars *editor = nullptr;

    void SetUp() override
    {
        clsItem it = clsItem::blankTemplate();
        it.setItemType(clsItem::TypeLoco);
        it.setDescription(QStringLiteral("Switcher 3"));
        it.setMainCV(0, 3);
        it.setMainCV(2, 7);
        it.setMainCV(28, 2);
        items.push_back(it);
        clsItem indexed = it;
        indexed.setDescription(QStringLiteral("Indexed 5"));
        indexed.setIndexPages(1);
        items.push_back(indexed);
        ASSERT_NO_FATAL_FAILURE(startEditorStation());
        ASSERT_NO_FATAL_FAILURE(openEditor(QStringLiteral("L1")));
    }

    // The one editor of a test: the one before it is closed.
    void openEditor(const QString &key)
    {
        editors.clear();
        editor = open(key);
        ASSERT_TRUE(editor);
    }

    template <typename T>
    T *child(const char *name)
    {
        return CvEditorStation::child<T>(editor, QString::fromLatin1(name));
    }

    void selectCell(int k, Qt::KeyboardModifiers mods = {}) { CvEditorStation::selectCell(editor, k, mods); }
    QString read(int mode, int scope, const std::function<void()> &meanwhile = {})
    {
        return CvEditorStation::read(editor, mode, scope, meanwhile);
    }
    void finish() { finishRead(editor); }
    QString cellText(int k) const { return CvEditorStation::cellText(editor, k); }
};

class VerifyRoundTrip : public VerifyStation
{};

TEST_P(VerifyRoundTrip, ACvTheDecoderHoldsIsReadIntoTheGrid)
{
    for (int m : {0, 1, 2}) {
        ASSERT_TRUE(sim->control(QStringLiteral("cv 3 %1").arg(40 + m)));
        selectCell(3);
        EXPECT_EQ(read(m, 1), QStringLiteral("Read/Verify Completed Successfully")) << "mode " << m;
        EXPECT_EQ(cellText(3), QStringLiteral("%1").arg(40 + m, 3, 10, QLatin1Char('0')));
        EXPECT_EQ(editor->session().EditItem.MainCV(2), 40 + m);
        EXPECT_EQ(editor->session().grids.colour(0, 3), CvGrids::Changed);
        EXPECT_TRUE(received(m == 2   ? QStringLiteral("A7 03")
                             : m == 1 ? QStringLiteral("A9 00 03")
                                      : QStringLiteral("A1 00 03")));
        EXPECT_TRUE(received(QStringLiteral("9F")));
        finish();
        expectGivenBack();
    }
    // A second read finds the value equal: verified.
    selectCell(3);
    EXPECT_EQ(read(0, 1), QStringLiteral("Read/Verify Completed Successfully"));
    EXPECT_EQ(editor->session().grids.colour(0, 3), CvGrids::Done);
    finish();
}

TEST_P(VerifyRoundTrip, NoDecoderGivesTheFailureMarksAndGivesEverythingBack)
{
    ASSERT_TRUE(sim->control(QStringLiteral("decoder off")));
    // CV3 edited to 9 and not yet programmed.
    ASSERT_TRUE(editor->editSession().setCV(0, 3, 9, false));
    selectCell(3);
    selectCell(4, Qt::ControlModifier);
    EXPECT_EQ(read(0, 1), QStringLiteral("Failed to Read/Verify Selected CVs"));
    const QFont f = editor->grid()->item(CvGrids::row(3), CvGrids::column(3))->font();
    EXPECT_TRUE(f.strikeOut());
    EXPECT_EQ(editor->session().EditItem.MainCV(2), 9) << "nothing read, nothing stored";
    EXPECT_EQ(editor->session().grids.colour(0, 3), CvGrids::ChangedSelected) << "the edit is still to be programmed";
    EXPECT_EQ(editor->session().grids.colour(0, 4), CvGrids::Normal);
    EXPECT_TRUE(editor->grid()->item(CvGrids::row(4), CvGrids::column(4))->font().strikeOut());
    finish();
    expectGivenBack();
}

TEST_P(VerifyRoundTrip, CancelEndsTheRunAtTheNextAnswer)
{
    // All CVs of the grid: Cancel once the fifth CV has been read.
    const QString text = read(0, 0, [&] {
        ASSERT_TRUE(waitUntil(
            [&] {
                return editor->session().grids.colour(0, 5) == CvGrids::Done ||
                       editor->session().grids.colour(0, 5) == CvGrids::Changed;
            },
            120000));
        child<QPushButton>("cmdVrfyQuit")->click();
    });
    EXPECT_EQ(text, QStringLiteral("Cancelled Read/Verify of Selected CVs"));
    EXPECT_EQ(child<QPushButton>("cmdVrfyConf")->text(), QStringLiteral("Continue"));
    EXPECT_EQ(editor->session().grids.colour(0, 120), CvGrids::Normal) << "the run stopped well before the end";
    EXPECT_TRUE(received(QStringLiteral("9F")));
    finish();
    expectGivenBack();
}

TEST_P(VerifyRoundTrip, AnIndexPageCvIsReadThroughItsPage)
{
    ASSERT_NO_FATAL_FAILURE(openEditor(QStringLiteral("L2")));
    ASSERT_TRUE(sim->control(QStringLiteral("cv 1281 55"))); // index page 1, CV 257
    editor->selectView(2, 0);
    ASSERT_EQ(editor->CurrGrid(), 4);
    selectCell(1);
    EXPECT_EQ(read(0, 1), QStringLiteral("Read/Verify Completed Successfully"));
    EXPECT_EQ(editor->session().EditItem.IndexCV(1, 0), 55);
    EXPECT_EQ(cellText(1), QStringLiteral("055"));
    EXPECT_TRUE(received(QStringLiteral("A0 00 1F 10")));
    EXPECT_TRUE(received(QStringLiteral("A0 00 20 01")));
    EXPECT_TRUE(received(QStringLiteral("A1 01 01")));
    finish();
    expectGivenBack();
}

INSTANTIATE_TEST_SUITE_P(Systems, VerifyRoundTrip, ::testing::Values("powercab", "powerpro"));

MORVANE_TEST_MAIN(VerifyEndToEndTest)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
