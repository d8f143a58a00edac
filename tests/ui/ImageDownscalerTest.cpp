#include "ui/ImageDownscaler.h"

#include <gtest/gtest.h>

using namespace zozavodi;

namespace
{
// A white picture crossed by one black line a single pixel wide, vertical at column `at`.
juce::Image whiteWithLineAt (int width, int height, int at)
{
    juce::Image image (juce::Image::ARGB, width, height, false);
    image.clear (image.getBounds(), juce::Colours::white);
    for (int y = 0; y < height; ++y)
        image.setPixelAt (at, y, juce::Colours::black);
    return image;
}

// How much darker than white a row is, in source pixels' worth of black.
double inkInRow (const juce::Image& image, int y, double sourcePixelsPerPixel)
{
    double ink = 0.0;
    for (int x = 0; x < image.getWidth(); ++x)
        ink += (255 - image.getPixelAt (x, y).getGreen()) / 255.0;
    return ink * sourcePixelsPerPixel;
}
} // namespace

TEST (ImageDownscaler, KeepsAOnePixelStrokeWhereverItFallsAsTheSkinsShrinkToTheSmallestWindow)
{
    // The skins' width and the smallest window's: 4.67 source pixels to one, so any filter that
    // samples a few neighbours misses most columns.
    constexpr int sourceWidth = 2944, sourceHeight = 40, width = 631, height = 9;
    const double step = static_cast<double> (sourceWidth) / width;
    for (const int at : {0, 1, 2, 3, 4, 5, 700, 1471, 2942, 2943})
    {
        const auto shrunk = ImageDownscaler::downscale (whiteWithLineAt (sourceWidth, sourceHeight, at), width, height);
        ASSERT_EQ (shrunk.getBounds(), juce::Rectangle<int> (width, height));
        for (int y = 0; y < height; ++y)
            EXPECT_NEAR (inkInRow (shrunk, y, step), 1.0, 0.05) << "line at column " << at << ", row " << y;
    }
}

TEST (ImageDownscaler, KeepsFlatColoursAndTransparencyAndGivesTheSizeAsked)
{
    struct Case
    {
        int sourceWidth, sourceHeight, width, height;
    };
    // Shrinking by whole and by broken factors, one side only, and growing.
    const Case cases[]{{100, 100, 50, 50}, {2944, 1880, 631, 403}, {97, 31, 13, 30}, {10, 10, 25, 25}};
    const auto colour = juce::Colour (0x80406080u);
    for (const auto& c : cases)
    {
        juce::Image source (juce::Image::ARGB, c.sourceWidth, c.sourceHeight, false);
        source.clear (source.getBounds(), colour);
        const auto shrunk = ImageDownscaler::downscale (source, c.width, c.height);
        ASSERT_EQ (shrunk.getBounds(), juce::Rectangle<int> (c.width, c.height)) << c.sourceWidth << " to " << c.width;
        for (int y = 0; y < c.height; y += 3)
            for (int x = 0; x < c.width; x += 3)
            {
                const auto pixel = shrunk.getPixelAt (x, y);
                EXPECT_NEAR (pixel.getAlpha(), colour.getAlpha(), 1) << x << ", " << y;
                EXPECT_NEAR (pixel.getRed(), colour.getRed(), 2) << x << ", " << y;
                EXPECT_NEAR (pixel.getBlue(), colour.getBlue(), 2) << x << ", " << y;
            }
    }

    EXPECT_FALSE (ImageDownscaler::downscale (juce::Image(), 10, 10).isValid());
    EXPECT_FALSE (ImageDownscaler::downscale (juce::Image (juce::Image::ARGB, 8, 8, true), 0, 4).isValid());
}
