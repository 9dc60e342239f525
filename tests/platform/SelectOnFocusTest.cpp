// A box that selects its whole text on getting the focus, reached as a user reaches it: a click into the
// middle of its text, Tab, Shift+Tab, its label's shortcut or the program moving the focus there. Whatever the
// way, the digits typed replace the value shown; a drag over part of the text keeps that part chosen.
#include "TestMain.h"
#include "platform/SelectOnFocus.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

namespace {

struct Form {
    QWidget window;
    QLineEdit *before = new QLineEdit(QStringLiteral("111"), &window);
    QLineEdit *box = new QLineEdit(QStringLiteral("042"), &window);
    QLineEdit *after = new QLineEdit(QStringLiteral("333"), &window);

    Form()
    {
        auto *grid = new QGridLayout(&window);
        auto *label = new QLabel(QStringLiteral("&Value"), &window);
        label->setBuddy(box);
        grid->addWidget(before, 0, 1);
        grid->addWidget(label, 1, 0);
        grid->addWidget(box, 1, 1);
        grid->addWidget(after, 2, 1);
        SelectOnFocus::install(box);
        window.show();
        window.activateWindow();
    }
};

} // namespace

TEST(SelectOnFocus, EveryWayIntoTheBoxSelectsItsText)
{
    const struct {
        const char *way;
        std::function<void(Form &)> enter;
    } ways[] = {
        {"click into the text",
         [](Form &f) { QTest::mouseClick(f.box, Qt::LeftButton, {}, f.box->rect().center()); }},
        {"Tab", [](Form &f) {
             f.before->setFocus();
             QTest::keyClick(f.before, Qt::Key_Tab);
         }},
        {"Shift+Tab", [](Form &f) {
             f.after->setFocus();
             QTest::keyClick(f.after, Qt::Key_Backtab, Qt::ShiftModifier);
         }},
        {"the label's shortcut", [](Form &f) {
             f.before->setFocus();
             QTest::keyClick(&f.window, Qt::Key_V, Qt::AltModifier);
         }},
        {"the program", [](Form &f) { f.box->setFocus(); }},
    };
    for (const auto &w : ways) {
        Form f;
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window));
        w.enter(f);
        ASSERT_TRUE(f.box->hasFocus()) << w.way;
        EXPECT_EQ(f.box->selectedText(), QStringLiteral("042")) << w.way;
        QTest::keyClicks(f.box, QStringLiteral("7"));
        EXPECT_EQ(f.box->text(), QStringLiteral("7")) << w.way;
    }
}

TEST(SelectOnFocus, ADragOverPartOfTheTextKeepsThatPart)
{
    Form f;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window));
    const int y = f.box->height() / 2;
    auto caretX = [&f](int position) {
        f.box->setCursorPosition(position);
        return f.box->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    };
    const int x0 = caretX(0), x2 = caretX(2);
    f.box->setCursorPosition(0);
    f.before->setFocus();
    QTest::mousePress(f.box, Qt::LeftButton, {}, QPoint(x0, y));
    QTest::mouseMove(f.box, QPoint(x2, y));
    QTest::mouseRelease(f.box, Qt::LeftButton, {}, QPoint(x2, y));
    EXPECT_TRUE(f.box->hasFocus());
    EXPECT_NE(f.box->selectedText(), QStringLiteral("042"));
    EXPECT_FALSE(f.box->selectedText().isEmpty());
}

MORVANE_TEST_MAIN(SelectOnFocusTest)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
