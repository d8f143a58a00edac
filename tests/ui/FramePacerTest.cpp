/*
 * Checks the frame pacer's timing rules against a clock the tests set by hand: the shortest
 * interval for a display's refresh rate, the time left before the next frame may be asked for, and
 * whether a requested frame is asked for at once or held back. Every pacer reads the shared tick
 * count through readTestClock, so a test sets the clock before the call it checks. It then pumps
 * the message loop to see whether a held-back request fires. The cases reach both ends of the
 * clock's range to show that no pair of readings, however far apart, overflows.
 */
#include "ui/scene/FramePacer.h"

#include "support/MessageLoop.h"

#include <atomic>
#include <gtest/gtest.h>
#include <limits>

using namespace zozavodi;

namespace
{
using Clock = FramePacer::Clock;

// What the pacer's clock reads; the tests set it.
std::atomic<Clock::rep> clockTicks{0};

Clock::time_point readTestClock() noexcept
{
    // Rebuilds a time point from the stored tick count, so any value setClock stored, the minimum
    // and maximum included, reads back unchanged.
    return Clock::time_point (Clock::duration (clockTicks.load()));
}

void setClock (Clock::time_point t)
{
    clockTicks = t.time_since_epoch().count();
}

const auto earliest = Clock::time_point::min(), latest = Clock::time_point::max();
// One sixtieth of a second, the interval for a display that reports no rate (as the first test
// checks). The later tests pace against it.
const auto interval = FramePacer::minimumIntervalFor (std::nullopt);

/** A pacer on the test clock that counts the frames it asks for. */
struct CountingPacer
{
    int framesAsked = 0;
    // Declared after framesAsked, so the count is already zero when the pacer exists and could
    // call back.
    FramePacer pacer{[this] { ++framesAsked; }, readTestClock};
};
} // namespace

TEST (FramePacer, TheShortestTimeBetweenFramesIsOneRefreshOfAPlausibleDisplayElseOneSixtiethOfASecond)
{
    struct Case
    {
        std::optional<double> refreshHz;
        double expectedHz;
    };
    const Case cases[]{
        {std::nullopt, 60.0}, // the display says nothing
        {0.0, 60.0},          // virtual displays' placeholder
        {-60.0, 60.0},
        {std::numeric_limits<double>::quiet_NaN(), 60.0},
        {std::numeric_limits<double>::infinity(), 60.0},
        {5.0, 60.0},      // no screen refreshes that slowly
        {100000.0, 60.0}, // nor that fast
        {59.94, 59.94},
        {75.0, 75.0},
        {144.0, 144.0},
    };
    for (const auto& c : cases)
    {
        const auto interval = std::chrono::duration<double> (FramePacer::minimumIntervalFor (c.refreshHz)).count();
        // A case without a rate prints -1, so a failing row can still be told apart.
        EXPECT_NEAR (interval, 1.0 / c.expectedHz, 1e-9) << (c.refreshHz ? *c.refreshHz : -1.0);
    }
}

TEST (FramePacer, TimeLeftIsExactForAnyTwoClockValues)
{
    using std::chrono::nanoseconds;
    const auto period = std::chrono::milliseconds (16);
    const auto t = Clock::time_point (std::chrono::hours (1000));
    struct Case
    {
        std::optional<Clock::time_point> since;
        Clock::time_point now;
        Clock::duration expected;
    };
    // Time left is the period less the time since the start, held between zero and one period. For
    // example, a quarter period in (4 ms of 16) leaves 12 ms.
    const Case cases[]{
        {std::nullopt, t, Clock::duration::zero()},        // not begun
        {std::nullopt, earliest, Clock::duration::zero()}, //
        {t, t, period},
        {t, t + period / 4, period * 3 / 4},
        {t, t + period, Clock::duration::zero()},
        {t, t + std::chrono::hours (1), Clock::duration::zero()},
        {earliest, latest, Clock::duration::zero()}, // further apart than a signed count holds
        {earliest, t, Clock::duration::zero()},
        {earliest, earliest + nanoseconds (1), period - nanoseconds (1)},
        {latest - nanoseconds (1), latest, period - nanoseconds (1)},
        {t, t - nanoseconds (1), period}, // a clock behind the start: never more than a period
        {latest, earliest, period},
    };
    for (const auto& c : cases)
        EXPECT_EQ (FramePacer::timeLeft (c.since, period, c.now).count(), c.expected.count())
            << (c.since ? c.since->time_since_epoch().count() : -1) << " to " << c.now.time_since_epoch().count();
}

TEST (FramePacer, TheFirstFrameIsAskedForAtOnceWhateverTheClockReads)
{
    // The minimum, zero, the real time and the top of the range, so that no reading makes the
    // first request wait.
    for (const auto now : {earliest, Clock::time_point(), Clock::now(), latest - interval, latest})
    {
        setClock (now);
        CountingPacer p;
        p.pacer.requestFrame();
        EXPECT_EQ (p.framesAsked, 1) << now.time_since_epoch().count();

        // Until that frame begins, it will show later changes too.
        p.pacer.requestFrame();
        // Twice the interval rounded up to whole milliseconds (2 × 17 ms at 60 Hz), long enough
        // for a held-back request to have fired if one were pending.
        pumpFor (2 * static_cast<int> (std::chrono::ceil<std::chrono::milliseconds> (interval).count()));
        EXPECT_EQ (p.framesAsked, 1) << now.time_since_epoch().count();
    }
}

TEST (FramePacer, AFrameIsAskedForOneIntervalAfterTheLastBeganHoweverFarApartTheReadings)
{
    const auto zero = Clock::time_point();
    struct Case
    {
        Clock::time_point frameStart, request;
        bool askedAtOnce;
        std::optional<Clock::time_point> askedOnceClockReads; // when held back
    };
    // A request made less than one interval after the frame's start waits, and the pacer must then
    // ask once the clock reaches start plus interval.
    const Case cases[]{
        {zero, zero + interval / 2, false, zero + interval},
        {zero, zero + interval, true, std::nullopt},
        {earliest, latest, true, std::nullopt},
        {earliest, earliest + interval / 2, false, earliest + interval},
        {latest - interval, latest - interval / 2, false, latest},
        {latest, earliest, false, std::nullopt}, // a clock behind the frame: held back, and no overflow
    };
    for (const auto& c : cases)
    {
        CountingPacer p;
        setClock (c.frameStart);
        p.pacer.frameStarted();
        setClock (c.request);
        p.pacer.requestFrame();
        EXPECT_EQ (p.framesAsked, c.askedAtOnce ? 1 : 0) << c.request.time_since_epoch().count();

        if (c.askedOnceClockReads)
        {
            setClock (*c.askedOnceClockReads);
            // Moving the clock alone fires nothing here. The wait pumps messages until the
            // held-back request fires, or gives up at the limit.
            EXPECT_TRUE (pumpUntil ([&] { return p.framesAsked == 1; }, 1000)) << c.request.time_since_epoch().count();
        }
    }
}
