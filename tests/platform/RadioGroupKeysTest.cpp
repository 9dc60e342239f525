// A group of exclusive choices as a keyboard user enters it and a screen reader follows it: whichever way the focus
// comes into the group, it ends on the chosen button, and that button is the last of the group a screen reader
// hears; Tab and Shift+Tab go there at once, so that no other button of the group is heard at all.
#include "TestMain.h"
#include "HeardEvents.h"
#include "platform/RadioGroupKeys.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

namespace {

struct GroupForm {
    QWidget window;
    QLineEdit *before = new QLineEdit(&window);
    QRadioButton *options[3];
    QLineEdit *after = nullptr; // made after the buttons: Tab's order is the order of making
    RadioGroupKeys keys;

    GroupForm()
    {
        auto *column = new QVBoxLayout(&window);
        auto *group = new QGroupBox(QStringLiteral("Clock"), &window);
        auto *inside = new QVBoxLayout(group);
        for (int i = 0; i < 3; ++i) {
            options[i] = new QRadioButton(QStringLiteral("Option %1").arg(i), group);
            inside->addWidget(options[i]);
        }
        after = new QLineEdit(&window);
        column->addWidget(before);
        column->addWidget(group);
        column->addWidget(after);
        options[1]->setChecked(true);
        qApp->installEventFilter(&keys);
        window.show();
        window.activateWindow();
    }
    ~GroupForm() { qApp->removeEventFilter(&keys); }
    bool member(QObject *o) const { return o == options[0] || o == options[1] || o == options[2]; }
};

} // namespace

TEST(RadioGroupKeys, TheGroupIsHeardAtItsChosenButton)
{
    const struct {
        const char *way;
        std::function<void(GroupForm &)> enter;
        bool direct; // the focus goes to the chosen button at once
    } ways[] = {
        {"Tab",
         [](GroupForm &f) {
             f.before->setFocus();
             QTest::keyClick(f.before, Qt::Key_Tab);
         },
         true},
        {"Shift+Tab",
         [](GroupForm &f) {
             f.after->setFocus();
             QTest::keyClick(f.after, Qt::Key_Backtab, Qt::ShiftModifier);
         },
         true},
        // As a window's first focus moves: by Tab's rule, onto the first button of the group.
        {"a move of Tab's kind onto another button", [](GroupForm &f) { f.options[0]->setFocus(Qt::TabFocusReason); },
         false},
    };
    for (const auto &w : ways) {
        SCOPED_TRACE(w.way);
        GroupForm f;
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window));
        HeardEvents heard;
        ASSERT_TRUE(HeardEvents::listening());
        w.enter(f);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), f.options[1]);
        QStringList group;
        for (const HeardEvents::Heard &h : heard.focus())
            if (f.member(h.object))
                group << h.name;
        ASSERT_FALSE(group.isEmpty());
        EXPECT_EQ(group.last(), QStringLiteral("Option 1"));
        if (w.direct) {
            EXPECT_EQ(group, QStringList{QStringLiteral("Option 1")});
        }
    }
}

MORVANE_TEST_MAIN(RadioGroupKeysTest)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
