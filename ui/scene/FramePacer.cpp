#include "ui/scene/FramePacer.h"

#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

namespace zozavodi
{
namespace
{
    // Rates outside these are taken for a driver's placeholder (virtual displays report 0 or
    // nonsense) rather than for a screen.
    constexpr double lowestPlausibleRefreshHz = 20.0, highestPlausibleRefreshHz = 500.0;

    // A window may move to another screen; the rate is looked up again no more often than this.
    constexpr auto displayReadInterval = std::chrono::seconds (1);

    // A timer's interval: whole milliseconds rounded up, at least one, and within an int.
    int timerMilliseconds (FramePacer::Clock::duration wait) noexcept
    {
        using Milliseconds = std::chrono::milliseconds;
        constexpr auto longest = Milliseconds (std::numeric_limits<int>::max());
        if (wait >= longest)
            return std::numeric_limits<int>::max();
        if (wait <= FramePacer::Clock::duration::zero())
            return 1;
        return static_cast<int> (std::chrono::ceil<Milliseconds> (wait).count());
    }
} // namespace

FramePacer::FramePacer (juce::OpenGLContext& context)
    : FramePacer ([&context] { context.triggerRepaint(); }, []() noexcept { return Clock::now(); })
{
}

FramePacer::FramePacer (std::function<void()> ask, Clock::time_point (*clock)() noexcept)
    : askForFrame (std::move (ask))
    , readClock (clock)
{
}

FramePacer::~FramePacer()
{
    stopTimer();
}

FramePacer::Clock::duration FramePacer::minimumIntervalFor (std::optional<double> refreshHz) noexcept
{
    auto hz = refreshHz.value_or (fallbackRefreshHz);
    if (! std::isfinite (hz) || hz < lowestPlausibleRefreshHz || hz > highestPlausibleRefreshHz)
        hz = fallbackRefreshHz;
    return std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (1.0 / hz));
}

FramePacer::Clock::duration
FramePacer::timeLeft (std::optional<Clock::time_point> since, Clock::duration period, Clock::time_point now) noexcept
{
    if (! since)
        return Clock::duration::zero();
    // A clock that reads earlier than the start measures nothing: the whole period, the longest
    // wait there is.
    if (now < *since)
        return period;

    // The signed difference of two far-apart readings overflows; as now is not earlier, the
    // unsigned one is exact.
    using Ticks = std::make_unsigned_t<Clock::rep>;
    const auto elapsed =
        static_cast<Ticks> (now.time_since_epoch().count()) - static_cast<Ticks> (since->time_since_epoch().count());
    const auto periodTicks = static_cast<Ticks> (period.count());
    if (elapsed >= periodTicks)
        return Clock::duration::zero();
    return Clock::duration (static_cast<Clock::rep> (periodTicks - elapsed));
}

void FramePacer::followDisplayOf (const juce::Component& component)
{
    shownBy = &component;
    intervalReadAt.reset();
}

void FramePacer::updateIntervalFromDisplay()
{
    const auto now = readClock();
    if (shownBy == nullptr || timeLeft (intervalReadAt, displayReadInterval, now) > Clock::duration::zero())
        return;
    intervalReadAt = now;

    std::optional<double> refreshHz;
    if (shownBy->isShowing())
        if (const auto* display =
                juce::Desktop::getInstance().getDisplays().getDisplayForRect (shownBy->getScreenBounds()))
            refreshHz = display->verticalFrequencyHz;
    minimumInterval = minimumIntervalFor (refreshHz);
}

void FramePacer::frameStarted() noexcept
{
    lastFrameStartTicks = readClock().time_since_epoch().count();
    anyFrameStarted = true;
    ++framesStarted;
}

std::optional<FramePacer::Clock::time_point> FramePacer::lastFrameStart() const noexcept
{
    if (! anyFrameStarted.load())
        return std::nullopt;
    return Clock::time_point (Clock::duration (lastFrameStartTicks.load()));
}

void FramePacer::requestFrame()
{
    changePending = true;
    // While the timer runs a frame is already being waited for; it will show this change too.
    if (! isTimerRunning())
        timerCallback();
}

void FramePacer::timerCallback()
{
    stopTimer();
    if (! changePending)
        return;

    // A frame asked for that has not begun yet will read the scene as it is now.
    if (frameAsked && framesStarted.load() == framesStartedWhenAsked)
    {
        changePending = false;
        return;
    }

    updateIntervalFromDisplay();
    // Before the first frame nothing holds the next one back. Read before the clock, so that a
    // frame's start is never later than now.
    const auto since = lastFrameStart();
    const auto wait = timeLeft (since, minimumInterval, readClock());
    if (wait > Clock::duration::zero())
    {
        startTimer (timerMilliseconds (wait));
        return;
    }

    changePending = false;
    frameAsked = true;
    framesStartedWhenAsked = framesStarted.load();
    askForFrame();
}
} // namespace zozavodi
