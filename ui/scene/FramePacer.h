#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <juce_opengl/juce_opengl.h>
#include <optional>

namespace zozavodi
{
/** Asks an OpenGL context for a frame when what it shows has changed, never sooner than one
    refresh of the display after the frame before, timed from when the frames really began.

    A context left repainting continuously draws as fast as its swaps return; where they do not
    wait for the display (software rendering, hidden windows, some drivers) that is hundreds of
    frames a second of the same picture. The context is therefore set to draw on request, and
    every change to the scene goes through here.

    Threads: frameStarted() is called on the render thread; everything else on the message
    thread. */
class FramePacer : private juce::Timer
{
public:
    using Clock = std::chrono::steady_clock;

    /** The rate drawn at when the display's cannot be read. */
    static constexpr double fallbackRefreshHz = 60.0;

    explicit FramePacer (juce::OpenGLContext& context);
    /** Asks for frames through askForFrame and reads the time from readClock (any thread); for
        tests, which set the clock where they need it. */
    FramePacer (std::function<void()> askForFrame, Clock::time_point (*readClock)() noexcept);
    ~FramePacer() override;

    /** Message thread: something drawn changed. A frame that begins after this call shows it:
        one already asked for and not yet begun, or one asked for now or once the display is
        ready for it. */
    void requestFrame();

    /** Message thread: paces to the refresh rate of the display that shows this component. */
    void followDisplayOf (const juce::Component& component);

    /** Render thread, as a frame begins, before it reads what to draw. */
    void frameStarted() noexcept;

    /** The shortest time between two frames for a display's reported refresh rate; a rate
        that is missing or not plausible counts as fallbackRefreshHz. */
    static Clock::duration minimumIntervalFor (std::optional<double> refreshHz) noexcept;

    /** What is left at now of a period (not negative) that began at since: nothing when it has
        not begun or has passed, the whole period when the clock reads earlier than since.
        Defined for any two clock values, however far apart. */
    static Clock::duration
    timeLeft (std::optional<Clock::time_point> since, Clock::duration period, Clock::time_point now) noexcept;

    /** Frames begun so far, whoever asked for them; any thread. */
    std::uint32_t getNumFramesStarted() const noexcept { return framesStarted.load(); }

    Clock::duration getMinimumInterval() const noexcept { return minimumInterval; }

private:
    void timerCallback() override;
    void updateIntervalFromDisplay();
    std::optional<Clock::time_point> lastFrameStart() const noexcept;

    const std::function<void()> askForFrame;
    Clock::time_point (*const readClock)() noexcept;
    const juce::Component* shownBy = nullptr;
    Clock::duration minimumInterval = minimumIntervalFor (std::nullopt);
    std::optional<Clock::time_point> intervalReadAt;

    // Written by the render thread; the time is meaningful once a frame has started.
    std::atomic<Clock::rep> lastFrameStartTicks{0};
    std::atomic<bool> anyFrameStarted{false};
    std::atomic<std::uint32_t> framesStarted{0};

    // Message thread.
    bool changePending = false;
    bool frameAsked = false;
    std::uint32_t framesStartedWhenAsked = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FramePacer)
};
} // namespace zozavodi
