#include "ui/LevelMeterView.h"

#include "core/IOLevelProviderInterface.h"
#include "support/MessageLoop.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace zozavodi;

namespace
{
struct FakeLevels : IOLevelProviderInterface
{
    juce::Array<float> input, output;
    juce::Array<float> getInputPeakLevels() override { return input; }
    juce::Array<float> getOutputPeakLevels() override { return output; }
    juce::Array<float> getInputRmsLevels() override { return input; }
    juce::Array<float> getOutputRmsLevels() override { return output; }
};

juce::Image paintMeter (LevelMeterView& meter)
{
    juce::Image image (juce::Image::ARGB, meter.getWidth(), meter.getHeight(), true);
    juce::Graphics g (image);
    meter.paint (g);
    return image;
}

const juce::Colour background (45, 45, 45);
const juce::Colour clip = juce::Colour::fromHSV (11.0f / 360.0f, 0.513f, 0.817f, 1.0f);
} // namespace

TEST (LevelMeterView, ReadsItsOwnSideAndFollowsTheChannelCount)
{
    FakeLevels levels;
    levels.input = {0.5f};
    levels.output = {0.0f, 1.0f};
    LevelMeterView input (&levels, LevelMeterView::inputSide), output (&levels, LevelMeterView::outputSide);

    // Until the first tick: 24 empty bars.
    EXPECT_EQ (input.getDisplayedLevels(), std::vector<float> (24, -48.0f));

    EXPECT_TRUE (input.updateLevels (0.0));
    EXPECT_TRUE (output.updateLevels (0.0));
    ASSERT_EQ (input.getDisplayedLevels().size(), 1u);
    EXPECT_NEAR (input.getDisplayedLevels()[0], -6.0206f, 1e-3f);
    ASSERT_EQ (output.getDisplayedLevels().size(), 2u);
    EXPECT_EQ (output.getDisplayedLevels()[1], 0.0f);
    EXPECT_TRUE (output.isClipped (1));

    // A new configuration: every level restarts at the bottom and the clip flags clear.
    levels.output = {0.0f, 0.0f, 0.0f};
    EXPECT_TRUE (output.updateLevels (0.0));
    EXPECT_EQ (output.getDisplayedLevels(), std::vector<float> (3, -48.0f));
    EXPECT_FALSE (output.isClipped (1));
    // Settled and silent: nothing to repaint.
    EXPECT_FALSE (output.updateLevels (0.1));
}

TEST (LevelMeterView, RisesAtOnceAndFallsFortyEightDecibelsPerSecond)
{
    FakeLevels levels;
    levels.input = {1.0f};
    LevelMeterView meter (&levels, LevelMeterView::inputSide);
    meter.updateLevels (0.0);
    ASSERT_EQ (meter.getDisplayedLevels()[0], 0.0f);

    levels.input = {0.0f};
    struct Step
    {
        double seconds;
        float expectedDb;
    };
    const Step steps[] = {{0.25, -12.0f}, {0.25, -24.0f}, {0.5, -48.0f}, {1.0, -48.0f}};
    for (const auto& step : steps)
    {
        meter.updateLevels (step.seconds);
        EXPECT_NEAR (meter.getDisplayedLevels()[0], step.expectedDb, 1e-4f);
    }

    // A louder level wins over the fall at once; the stored range ends at +6 dB.
    const std::pair<float, float> rises[] = {{0.1f, -20.0f}, {2.0f, 6.0f}, {std::nanf (""), 6.0f - 48.0f * 0.1f}};
    for (const auto& [rms, expectedDb] : rises)
    {
        levels.input = {rms};
        meter.updateLevels (0.1);
        EXPECT_NEAR (meter.getDisplayedLevels()[0], expectedDb, 1e-4f) << "rms " << rms;
    }
}

TEST (LevelMeterView, ItsTimerFallsByTheTimeThatPassedOnTheClock)
{
    // The clock moves only when the test moves it, whatever the timer's own pace.
    auto now = std::chrono::steady_clock::time_point();
    FakeLevels levels;
    levels.input = {1.0f};
    LevelMeterView meter (&levels, LevelMeterView::inputSide, [&now] { return now; });
    ASSERT_TRUE (
        pumpUntil ([&] { return meter.getDisplayedLevels().size() == 1 && meter.getDisplayedLevels()[0] == 0.0f; }));

    // Silence, then a quarter of a second and a half on the clock: each shows in the next tick
    // as 48 dB per second of it, however many ticks the timer ran.
    levels.input = {0.0f};
    pumpFor (100);
    EXPECT_EQ (meter.getDisplayedLevels()[0], 0.0f) << "no time passed on the clock";
    for (const auto& [seconds, expectedDb] : {std::pair{0.25, -12.0f}, {0.5, -36.0f}})
    {
        now +=
            std::chrono::duration_cast<std::chrono::steady_clock::duration> (std::chrono::duration<double> (seconds));
        EXPECT_TRUE (pumpUntil (
            [&] { return meter.getDisplayedLevels()[0] != expectedDb + 48.0f * static_cast<float> (seconds); }));
        pumpFor (100);
        EXPECT_NEAR (meter.getDisplayedLevels()[0], expectedDb, 1e-4f) << seconds;
    }
}

TEST (LevelMeterView, AClickClearsTheClipIndicatorsUntilTheNextTick)
{
    FakeLevels levels;
    levels.input = {1.0f, 0.1f};
    LevelMeterView meter (&levels, LevelMeterView::inputSide);
    meter.setBounds (0, 0, 20, 108);
    meter.updateLevels (0.0);
    ASSERT_TRUE (meter.isClipped (0));
    ASSERT_FALSE (meter.isClipped (1));
    EXPECT_EQ (paintMeter (meter).getPixelAt (4, 2), clip);

    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent click (source,
                                  {},
                                  {},
                                  juce::MouseInputSource::defaultPressure,
                                  juce::MouseInputSource::defaultOrientation,
                                  juce::MouseInputSource::defaultRotation,
                                  juce::MouseInputSource::defaultTiltX,
                                  juce::MouseInputSource::defaultTiltY,
                                  &meter,
                                  &meter,
                                  now,
                                  {},
                                  now,
                                  1,
                                  false);
    meter.mouseDown (click);
    EXPECT_FALSE (meter.isClipped (0));
    EXPECT_EQ (paintMeter (meter).getPixelAt (4, 2), background);

    meter.updateLevels (0.01);
    EXPECT_TRUE (meter.isClipped (0));
}

TEST (LevelMeterView, BarLayoutPerWidthAndMode)
{
    struct Case
    {
        int width, channels, mode;
        double barWidth, gap, offset;
        bool singleBar;
    };
    const Case cases[] = {
        {11, 2, 0, 4.0, 1.0, 0.0, false}, // bars at 0 and 5
        {11, 2, 1, 4.0, 1.0, 0.5, false}, // the same, half a pixel in
        {11, 2, 2, 4.5, 1.0, 0.0, false}, // bars at 0 and 5.5
        {3, 2, 0, 1.0, 0.0, 0.0, false},
        {3, 2, 1, 1.0, 0.0, 0.5, false},
        {3, 2, 2, 1.5, 0.0, 0.0, false},
        {5, 8, 0, 5.0, 0.0, 0.0, true},
        {5, 8, 2, 5.0, 0.0, 0.0, true},
    };
    for (const auto& c : cases)
    {
        const auto layout = LevelMeterView::computeBarLayout (c.width, c.channels, c.mode);
        EXPECT_DOUBLE_EQ (layout.barWidth, c.barWidth) << c.width << " px, " << c.channels << " ch, mode " << c.mode;
        EXPECT_DOUBLE_EQ (layout.gap, c.gap) << c.width << " px, " << c.channels << " ch, mode " << c.mode;
        EXPECT_DOUBLE_EQ (layout.offset, c.offset) << c.width << " px, " << c.channels << " ch, mode " << c.mode;
        EXPECT_EQ (layout.singleBar, c.singleBar) << c.width << " px, " << c.channels << " ch, mode " << c.mode;
    }
}

TEST (LevelMeterView, DrawsBarsFromTheBottomOfTheirArea)
{
    FakeLevels levels;
    levels.output = {std::pow (10.0f, -24.0f / 20.0f), 0.0f};
    LevelMeterView meter (&levels, LevelMeterView::outputSide);
    meter.setProperty ("drawMode", "0");
    meter.setBounds (0, 0, 11, 108); // 8 reserved pixels, then a bar area of 100
    meter.updateLevels (0.0);

    const auto image = paintMeter (meter);
    // -24 dB fills the lower half of the first bar: its top at 8 + 50.
    EXPECT_EQ (image.getPixelAt (1, 57), background);
    EXPECT_NE (image.getPixelAt (1, 59), background);
    EXPECT_GT (image.getPixelAt (1, 59).getBlue(), image.getPixelAt (1, 59).getRed()); // the normal, cyan gradient
    // The silent second bar is empty, the gap between them background, the top strip untouched.
    EXPECT_EQ (image.getPixelAt (6, 100), background);
    EXPECT_EQ (image.getPixelAt (4, 100), background);
    EXPECT_EQ (image.getPixelAt (1, 2), background);
    EXPECT_EQ (image.getPixelAt (1, 6).getAlpha(), 0);

    // Above 0 dB the bar reaches the top in the over (red) gradient.
    levels.output = {2.0f, 0.0f};
    meter.updateLevels (0.0);
    const auto over = paintMeter (meter);
    EXPECT_GT (over.getPixelAt (1, 9).getRed(), over.getPixelAt (1, 9).getBlue());

    // Lower than the reserved strip: only the clip indicators are drawn.
    meter.setBounds (0, 0, 11, 6);
    const auto flat = paintMeter (meter);
    EXPECT_EQ (flat.getPixelAt (1, 2), clip);
}
