#pragma once

#include "blueprint/View.h"

#include <chrono>
#include <functional>
#include <vector>

namespace zozavodi
{
class IOLevelProviderInterface;

/** A bar meter of the input or output levels: one vertical bar per channel of the current
    configuration in dB, rising at once and falling at 48 dB per second of wall-clock time, with a
    clip indicator above each bar that latches until the meter is clicked. The script's
    "drawMode" property (0 left-aligned, 1 centred, 2 stretched) chooses how the bars fill the
    width. Message thread only. */
class LevelMeterView : public blueprint::View, private juce::Timer
{
public:
    static constexpr int inputSide = 0;
    static constexpr int outputSide = 1;

    static constexpr float floorDb = -100.0f;
    static constexpr float minimumDb = -48.0f;
    static constexpr float maximumDb = 6.0f;
    static constexpr float fallDbPerSecond = 48.0f;
    static constexpr int initialChannels = 24;

    /** Where the bars go across the view's width. */
    struct BarLayout
    {
        double barWidth = 0.0;
        double gap = 0.0;
        double offset = 0.0;
        bool singleBar = false; // too narrow for one pixel per channel: one bar for the loudest
    };
    static BarLayout computeBarLayout (int width, int numChannels, int drawMode);

    /** Where the fall takes its time from: the steady clock, or a clock a test controls. */
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    /** The provider outlives the view; io is inputSide or outputSide. */
    LevelMeterView (IOLevelProviderInterface* provider, int io, Clock clock = std::chrono::steady_clock::now);
    ~LevelMeterView() override;

    /** Takes the provider's latest levels and lets the displayed ones fall for the elapsed time.
        Returns true when anything shown changed. The timer calls it with the wall-clock time
        since its previous call. */
    bool updateLevels (double elapsedSeconds);

    const std::vector<float>& getDisplayedLevels() const noexcept { return displayedDb; }
    bool isClipped (size_t channel) const noexcept { return channel < clipped.size() && clipped[channel]; }

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

private:
    void timerCallback() override;
    void drawBar (juce::Graphics& g,
                  float levelDb,
                  bool isClipped,
                  int index,
                  const BarLayout& layout,
                  int barTop,
                  int barHeight) const;
    int getDrawMode() const;

    IOLevelProviderInterface* provider;
    int io;
    std::vector<float> displayedDb;
    juce::Array<float> latestLevels;
    std::vector<bool> clipped;
    Clock clock;
    std::chrono::steady_clock::time_point lastTick;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeterView)
};
} // namespace zozavodi
