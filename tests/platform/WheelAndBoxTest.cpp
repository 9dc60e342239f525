/*
 * Exercises CHookMouseWheel by sending synthetic QWheelEvents straight to a counting QObject. The
 * fixture records every MouseWheel and MouseWheelH signal and writes its cancel flag back through
 * the last argument. Tests check what those signals carry, when the window still handles a turn,
 * and how disabling the hook or destroying its window stops reporting. The last two tests check
 * WordHi/WordLo and BoxPlacement's centring and clamping against a 1920x1080 screen.
 */
#include "TestMain.h"
#include "platform/BoxPlacement.h"
#include "platform/CHookMouseWheel.h"

#include <QGuiApplication>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A window stand-in that counts the wheel turns it handles itself.
struct Target : QObject {
    // Counts only the wheel events that reach the object itself; every other event goes to the
    // base handler.
    int handled = 0;
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::Wheel) {
            ++handled;
            return true;
        }
        return QObject::event(e);
    }
};

// One recorded signal; horizontal separates MouseWheelH from MouseWheel, since both carry the same
// arguments.
struct Turn {
    QObject *window = nullptr;
    int delta = 0, shift = 0, button = 0, x = 0, y = 0;
    bool horizontal = false;
};

void turn(QObject *target, QPoint angle, Qt::KeyboardModifiers mods, Qt::MouseButtons buttons = Qt::NoButton,
          QPointF global = {10, 20})
{
    // The local position is fixed and the pixel delta empty; the reported x and y follow the
    // global position, as the -300 case shows.
    QWheelEvent e(QPointF(1, 1), global, QPoint(), angle, buttons, mods, Qt::NoScrollPhase, false);
    // sendEvent delivers synchronously, so the recorded turns and the handled count are final when
    // turn returns.
    QCoreApplication::sendEvent(target, &e);
}

struct WheelFixture : ::testing::Test {
    Target window;
    CHookMouseWheel hook;
    QList<Turn> turns;
    // Written back through each signal's last argument; true keeps the turn from the window, as
    // the tilt test checks.
    bool cancel = false;

    void SetUp() override
    {
        // Each test gets a fresh fixture, so turns starts empty and cancel false.
        hook.setWindow(&window);
        QObject::connect(&hook, &CHookMouseWheel::MouseWheel,
                         [this](QObject *w, int d, int s, int b, int x, int y, bool *c) {
                             turns.append({w, d, s, b, x, y, false});
                             *c = cancel;
                         });
        QObject::connect(&hook, &CHookMouseWheel::MouseWheelH,
                         [this](QObject *w, int d, int s, int b, int x, int y, bool *c) {
                             turns.append({w, d, s, b, x, y, true});
                             *c = cancel;
                         });
    }
};

TEST_F(WheelFixture, OneNotchTowardsTheUserWithItsKeysAndButtons)
{
    turn(&window, {0, -120}, Qt::NoModifier);
    turn(&window, {0, -120}, Qt::ShiftModifier);
    // Ctrl with Alt is expected to give shift 6, and Left with Middle button 5.
    turn(&window, {0, 120}, Qt::ControlModifier | Qt::AltModifier, Qt::LeftButton | Qt::MiddleButton, {-300, 40});
    ASSERT_EQ(turns.size(), 3);
    EXPECT_EQ(turns[0].delta, -120);
    EXPECT_EQ(turns[0].shift, 0);
    EXPECT_EQ(turns[0].window, &window);
    EXPECT_EQ(turns[1].shift, 1);
    EXPECT_EQ(turns[2].shift, 6);
    EXPECT_EQ(turns[2].button, 5);
    EXPECT_EQ(turns[2].x, -300);  // a monitor left of the primary one
    EXPECT_EQ(window.handled, 3); // not cancelled: the window handles the turn as well
}

TEST_F(WheelFixture, ATiltIsHorizontalOnlyAndCancelKeepsTheTurnFromTheWindow)
{
    cancel = true;
    turn(&window, {-120, 0}, Qt::NoModifier); // tilted to the right
    ASSERT_EQ(turns.size(), 1);
    EXPECT_TRUE(turns[0].horizontal);
    // The horizontal angle arrives negated: -120 in the event, 120 in the signal.
    EXPECT_EQ(turns[0].delta, 120);
    EXPECT_EQ(window.handled, 0);
}

TEST_F(WheelFixture, DisabledOrDetachedItLetsEveryTurnPass)
{
    hook.setEnabled(false);
    turn(&window, {0, 120}, Qt::NoModifier);
    EXPECT_TRUE(turns.isEmpty());
    EXPECT_EQ(window.handled, 1);

    hook.setEnabled(true);
    auto closing = std::make_unique<Target>();
    hook.setWindow(closing.get());
    // Destroying the attached window clears the hook's pointer on its own.
    closing.reset();
    EXPECT_EQ(hook.window(), nullptr); // the window went away: detached without a call
    // After setWindow the first window is no longer attached, so this turn raises nothing.
    turn(&window, {0, 120}, Qt::NoModifier);
    EXPECT_TRUE(turns.isEmpty());
}

TEST(CHookMouseWheel, WordHalves)
{
    // WordHi reads the upper 16 bits as signed, so 0xFF88 gives -120; WordLo reads the lower
    // 0xFFFF as -1.
    EXPECT_EQ(CHookMouseWheel::WordHi(static_cast<qint32>(0xFF880000u)), -120);
    EXPECT_EQ(CHookMouseWheel::WordLo(0x0001FFFF), -1);
}

TEST(BoxPlacement, CentredOnTheOwnerAndClampedToTheScreen)
{
    // A window at left 100, top 50, right 901, bottom 651.
    EXPECT_EQ(BoxPlacement::centreOf(QRect(QPoint(100, 50), QPoint(900, 650))), QPoint(500, 350));
    const QRect screen(0, 0, 1920, 1080);
    // Centring a 300-wide box on x 1800 gives 1650, whose right edge 1950 passes 1920, so it is
    // pulled back to 1920 - 300 - 1 = 1619.
    EXPECT_EQ(BoxPlacement::place({1800, 500}, {300, 100}, screen).x(), 1619);
    // Centring on 100 gives -50, which is raised to 1.
    EXPECT_EQ(BoxPlacement::place({100, 500}, {300, 100}, screen).x(), 1);
    // The box fits here, so it stays centred: 960 - 150 = 810 and 540 - 50 = 490.
    EXPECT_EQ(BoxPlacement::place({960, 540}, {300, 100}, screen), QPoint(810, 490));
    // Larger than the screen: still one pixel from the top-left corner.
    EXPECT_EQ(BoxPlacement::place({960, 540}, {3000, 2000}, screen), QPoint(1, 1));
}

} // namespace

MORVANE_TEST_MAIN(WheelAndBoxTest)
{
    // The application object must exist before any QWheelEvent is built or sent.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
