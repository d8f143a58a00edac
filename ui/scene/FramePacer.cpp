#include "ui/scene/FramePacer.h"

#include <cmath>

namespace zozavodi
{
namespace
{
    // Rates outside these are taken for a driver's placeholder (virtual displays report 0 or
    // nonsense) rather than for a screen.
    constexpr double lowestPlausibleRefreshHz = 20.0, highestPlausibleRefreshHz = 500.0;

    // A window may move to another screen; the rate is looked up again no more often than this.
    constexpr auto displayReadInterval = std::chrono::seconds (1);
} // namespace

FramePacer::FramePacer (juce::OpenGLContext& c)
    : context (c)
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

void FramePacer::followDisplayOf (const juce::Component& component)
{
    shownBy = &component;
    intervalReadAt = {};
}

void FramePacer::updateIntervalFromDisplay()
{
    const auto now = Clock::now();
    if (shownBy == nullptr || now - intervalReadAt < displayReadInterval)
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
    lastFrameStart = Clock::now().time_since_epoch().count();
    ++framesStarted;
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
    const auto nextAllowed = Clock::time_point (Clock::duration (lastFrameStart.load())) + minimumInterval;
    const auto wait = nextAllowed - Clock::now();
    if (wait > Clock::duration::zero())
    {
        const auto waitMs = std::chrono::duration_cast<std::chrono::duration<double, std::milli>> (wait).count();
        startTimer (juce::jmax (1, static_cast<int> (std::ceil (waitMs))));
        return;
    }

    changePending = false;
    frameAsked = true;
    framesStartedWhenAsked = framesStarted.load();
    context.triggerRepaint();
}
} // namespace zozavodi
