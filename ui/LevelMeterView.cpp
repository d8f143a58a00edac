/*
 * Polls one side's RMS levels at 30 Hz, turns them into dB and keeps one displayed value per
 * channel that rises at once but falls only by fallDbPerSecond times the clock time since the last
 * tick, clamped to -48..+6 dB. A channel's clip flag latches once its displayed level reaches 0 dB
 * and clears on a click. paint asks computeBarLayout where the bars go for the script's drawMode
 * and draws each bar under its clip strip. A change in the channel count resizes and resets both
 * per-channel arrays.
 */
#include "ui/LevelMeterView.h"

#include "core/IOLevelProviderInterface.h"

#include <algorithm>
#include <cmath>

namespace zozavodi
{
namespace
{
    constexpr int timerHz = 30;
    // Bars start this far down; the clip strip fills the top 5 of these pixels.
    constexpr int reservedTopPixels = 8;
    constexpr int clipIndicatorHeight = 5;
    const juce::Colour backgroundColour (45, 45, 45);

    juce::Colour clipColour()
    {
        return juce::Colour::fromHSV (11.0f / 360.0f, 0.513f, 0.817f, 1.0f);
    }

    juce::ColourGradient barGradient (bool over, int barHeight)
    {
        // One gradient pair for a bar above 0 dB and another for the rest, running down from y = 0
        // to barHeight.
        const auto from = over ? juce::Colour::fromHSV (1.0f / 360.0f, 0.513f, 0.817f, 1.0f)
                               : juce::Colour::fromHSV (184.0f / 360.0f, 0.783f, 0.883f, 1.0f);
        const auto to = over ? juce::Colour::fromHSV (8.0f / 360.0f, 0.54f, 0.95f, 1.0f)
                             : juce::Colour::fromHSV (191.0f / 360.0f, 0.81f, 0.75f, 1.0f);
        return {from, 0.0f, 0.0f, to, 0.0f, static_cast<float> (barHeight), false};
    }

    // Example: 0.5 gives about -6.02 dB; 0 or a negative level gives floorDb, and 1e-6 (-120 dB)
    // is raised to floorDb.
    float toDecibels (float level)
    {
        const auto db = level > 0.0f ? 20.0f * std::log10 (level) : LevelMeterView::floorDb;
        // NaN fails every comparison, so it lands on the floor too.
        return db >= LevelMeterView::floorDb ? db : LevelMeterView::floorDb;
    }
} // namespace

// Three cases, for 24 channels: width 10 gives one bar 10 wide; width 100 gives 4 px per channel,
// bars 3 wide with a gap of 1 (mode 2: 76/24, about 3.17), and mode 1 centres them with offset 2;
// width 30 gives bars 1 wide with no gap (mode 2: 1.25), mode 1 offset 3.
LevelMeterView::BarLayout LevelMeterView::computeBarLayout (int width, int numChannels, int drawMode)
{
    BarLayout layout;
    // No channels or no width: every field stays zero and singleBar false.
    if (numChannels <= 0 || width <= 0)
        return layout;

    const auto w = static_cast<double> (width);
    const auto n = static_cast<double> (numChannels);
    if (width < numChannels)
    {
        layout.barWidth = w;
        layout.singleBar = true;
    }
    else if (width >= 2 * numChannels)
    {
        const auto perChannel = width / numChannels;
        layout.gap = 1.0;
        layout.barWidth = drawMode == 2 ? (w - n) / n : static_cast<double> (perChannel - 1);
        if (drawMode == 1)
            layout.offset = static_cast<double> (width - numChannels * perChannel) / 2.0;
    }
    else
    {
        layout.barWidth = drawMode == 2 ? w / n : 1.0;
        if (drawMode == 1)
            layout.offset = (w - n) / 2.0;
    }
    return layout;
}

LevelMeterView::LevelMeterView (IOLevelProviderInterface* levelProvider, int side, Clock clockToUse)
    : provider (levelProvider)
    , io (side)
    , displayedDb (static_cast<size_t> (initialChannels), minimumDb)
    , clipped (static_cast<size_t> (initialChannels), false)
    , clock (std::move (clockToUse))
    , lastTick (clock())
{
    startTimerHz (timerHz);
}

LevelMeterView::~LevelMeterView()
{
    stopTimer();
}

void LevelMeterView::timerCallback()
{
    // Timer ticks come late and irregularly; the fall follows the time that really passed.
    const auto now = clock();
    // A tick 83 ms after the previous one gives 0.083 s and a fall of about 4 dB.
    const auto elapsed =
        static_cast<double> (std::chrono::duration_cast<std::chrono::nanoseconds> (now - lastTick).count()) / 1e9;
    lastTick = now;
    if (updateLevels (elapsed))
        repaint();
}

bool LevelMeterView::updateLevels (double elapsedSeconds)
{
    // Without a provider nothing changes and nothing is repainted.
    if (provider == nullptr)
        return false;

    latestLevels = io == inputSide ? provider->getInputRmsLevels() : provider->getOutputRmsLevels();

    bool changed = false;
    const auto numChannels = static_cast<size_t> (latestLevels.size());
    // A new channel count resets every channel to the bottom with its clip cleared, and reports a
    // change so the new bars are painted.
    if (numChannels != displayedDb.size())
    {
        displayedDb.assign (numChannels, minimumDb);
        clipped.assign (numChannels, false);
        changed = true;
    }

    // A clock that goes back yields no fall instead of a rise.
    const auto fall = static_cast<float> (std::max (0.0, elapsedSeconds) * fallDbPerSecond);
    for (size_t i = 0; i < numChannels; ++i)
    {
        const auto target = toDecibels (latestLevels[static_cast<int> (i)]);
        // Example: shown -10, target -40, 0.1 s elapsed: fall 4.8, so -14.8; a target of -5 is
        // taken at once. floorDb ends up shown as -48.
        const auto level = juce::jlimit (minimumDb, maximumDb, std::max (target, displayedDb[i] - fall));
        if (level != displayedDb[i])
        {
            displayedDb[i] = level;
            changed = true;
        }
        // Only set here; mouseDown clears it. Reported as a change only on the tick that latches
        // it.
        if (displayedDb[i] >= 0.0f && ! clipped[i])
        {
            clipped[i] = true;
            changed = true;
        }
    }
    return changed;
}

int LevelMeterView::getDrawMode() const
{
    // Values outside 0..2 take the nearest mode.
    return juce::jlimit (0, 2, static_cast<int> (props["drawMode"]));
}

void LevelMeterView::paint (juce::Graphics& g)
{
    blueprint::View::paint (g);

    const auto numChannels = static_cast<int> (displayedDb.size());
    if (numChannels == 0)
        return;

    const auto width = getWidth();
    const auto height = getHeight();
    // A view shorter than 8 px gets bars of height 0 rather than negative.
    const auto barTop = std::min (reservedTopPixels, height);
    const auto barHeight = height - barTop;
    const auto mode = getDrawMode();
    const auto layout = computeBarLayout (width, numChannels, mode);

    g.setColour (backgroundColour);
    // Mode 0 and a single bar fill the full width; other layouts fill only the bars' span, e.g. 2
    // to 98 for 24 channels in 100 px, mode 1.
    if (mode == 0 || layout.singleBar)
    {
        g.fillRect (0, barTop, width, barHeight);
    }
    else
    {
        const auto right = layout.offset + numChannels * (layout.barWidth + layout.gap);
        g.fillRect (juce::Rectangle<double> (layout.offset, barTop, right - layout.offset, barHeight).toFloat());
    }

    if (layout.singleBar)
    {
        // The single bar shows the loudest channel, and clipped if any channel is.
        const auto loudest = *std::max_element (displayedDb.begin(), displayedDb.end());
        const auto anyClipped = std::find (clipped.begin(), clipped.end(), true) != clipped.end();
        drawBar (g, loudest, anyClipped, 0, layout, barTop, barHeight);
        return;
    }

    for (int i = 0; i < numChannels; ++i)
        drawBar (
            g, displayedDb[static_cast<size_t> (i)], clipped[static_cast<size_t> (i)], i, layout, barTop, barHeight);
}

void LevelMeterView::drawBar (juce::Graphics& g,
                              float levelDb,
                              bool isClippedNow,
                              int index,
                              const BarLayout& layout,
                              int barTop,
                              int barHeight) const
{
    // Example: channel 3 in that mode 1 layout starts at 2 + 3 * 4 = 14.
    const auto x = static_cast<float> (layout.offset + index * (layout.barWidth + layout.gap));
    const auto barWidth = static_cast<float> (layout.barWidth);

    g.setColour (isClippedNow ? clipColour() : backgroundColour);
    g.fillRect (x, 0.0f, barWidth, static_cast<float> (clipIndicatorHeight));

    // -48 dB maps to the bottom and 0 dB to barTop. Example: barHeight 92, barTop 8, -12 dB: (1 -
    // 36/48) * 92 = 23, so the top is at 31; above 0 dB is clamped to barTop.
    const auto unclamped = std::round ((1.0 - (static_cast<double> (levelDb) + 48.0) / 48.0) * barHeight) + barTop;
    const auto top = juce::jlimit (
        static_cast<float> (barTop), static_cast<float> (barTop + barHeight), static_cast<float> (unclamped));

    // The colour turns at strictly above 0 dB, while the clip flag latches at exactly 0.
    g.setGradientFill (barGradient (levelDb > 0.0f, barHeight));
    g.fillRect (x, top, barWidth, static_cast<float> (barHeight));
}

void LevelMeterView::mouseDown (const juce::MouseEvent& event)
{
    blueprint::View::mouseDown (event);
    // A click anywhere on the meter clears every channel's clip.
    std::fill (clipped.begin(), clipped.end(), false);
    repaint();
}
} // namespace zozavodi
