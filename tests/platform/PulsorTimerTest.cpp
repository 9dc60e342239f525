/*
 * Drives PulsorTimer and BoundedWait with a ManualClock, so time passes only when the test
 * advances it and tick counts are exact. It also checks that Intervals scales durations but never
 * turns a nonzero one into zero. The last test uses the real clock, so the wait has to serve Qt
 * events itself.
 */
#include "TestMain.h"
#include "platform/BoundedWait.h"
#include "platform/Intervals.h"
#include "platform/ManualClock.h"
#include "platform/PulsorTimer.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(PulsorTimer, RunsOnlyWhileEnabledWithAnInterval)
{
    ManualClock clock;
    PulsorTimer t(nullptr, &clock);
    int ticks = 0;
    QObject::connect(&t, &PulsorTimer::Timer, [&] { ++ticks; });

    // Enabling the timer is not enough: with an interval of 0 it stays idle.
    t.setEnabled(true); // interval 0: does not run
    clock.advance(1s);
    EXPECT_EQ(ticks, 0);
    t.setInterval(200ms);
    clock.advance(1s);
    // One second at 200 ms gives five ticks: 200, 400, 600, 800 and 1000 ms.
    EXPECT_EQ(ticks, 5);
    t.setEnabled(false);
    clock.advance(1s);
    EXPECT_EQ(ticks, 5);
}

TEST(PulsorTimer, AOneShotHandlerThatRearmsItselfKeepsItsPace)
{
    // The link tick's pattern: stop at entry, re-arm for 200 ms at the end.
    ManualClock clock;
    PulsorTimer t(nullptr, &clock);
    int ticks = 0;
    // Each tick stops the timer at once and re-arms only while ticks is below 3, so the third tick
    // leaves it stopped for the rest of the two seconds.
    QObject::connect(&t, &PulsorTimer::Timer, [&] {
        t.stop();
        ++ticks;
        if (ticks < 3)
            t.arm(200ms);
    });
    t.arm(200ms);
    clock.advance(2s);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(t.running());
}

TEST(Intervals, ScaleShortensEveryIntervalButNeverToZero)
{
    Intervals::setScale(0.1);
    EXPECT_EQ(Intervals::of(200ms), 20ms);
    // A tenth of 5 ms would be 0.5 ms, but the result is kept at 1 ms; only 0 stays 0.
    EXPECT_EQ(Intervals::of(5ms), 1ms);
    EXPECT_EQ(Intervals::of(0ms), 0ms);
    Intervals::setScale(-3); // refused
    EXPECT_DOUBLE_EQ(Intervals::scale(), 0.1);
    // The scale is process-wide, so it is put back to 1.0 for the tests that follow.
    Intervals::setScale(1.0);
    EXPECT_EQ(Intervals::of(4000ms), 4000ms);
}

TEST(BoundedWait, EndsOnTheConditionTheAbortOrTheLimit)
{
    ManualClock clock;
    PulsorTimer t(nullptr, &clock);
    bool flag = false;
    QObject::connect(&t, &PulsorTimer::Timer, [&] { flag = true; });
    t.arm(300ms);
    EXPECT_EQ(BoundedWait::until([&] { return flag; }, 4s, {}, &clock), BoundedWait::Outcome::Done);
    // The wait ends soon after the 300 ms tick sets the flag, not at the 4 s limit.
    EXPECT_LT(clock.now(), 400ms);

    const auto start = clock.now();
    EXPECT_EQ(BoundedWait::until([] { return false; }, 2s, {}, &clock), BoundedWait::Outcome::TimedOut);
    EXPECT_GE(clock.now() - start, 2s);

    bool stop = true;
    // The abort check is true from the start, so the wait ends as Aborted even though its
    // condition never holds.
    EXPECT_EQ(BoundedWait::until([] { return false; }, 2s, [&] { return stop; }, &clock),
              BoundedWait::Outcome::Aborted);
}

TEST(BoundedWait, RealClockServesEventsInsideTheWait)
{
    bool flag = false;
    // A zero-delay single shot runs only when events are processed, so Done proves the wait serves
    // the event loop.
    QTimer::singleShot(0, [&] { flag = true; });
    EXPECT_EQ(BoundedWait::until([&] { return flag; }, 5s), BoundedWait::Outcome::Done);
}

MORVANE_TEST_MAIN(PulsorTimerTest)
{
    // The application object comes first, since the real-clock wait and the timers need it.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
