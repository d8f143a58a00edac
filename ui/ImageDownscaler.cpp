#include "ui/ImageDownscaler.h"

#include <algorithm>
#include <array>
#include <vector>

namespace zozavodi
{
namespace
{
    /** The source pixels under one result pixel along an axis, and the share of each. */
    struct Span
    {
        int first = 0;
        std::vector<float> weights;
    };

    std::vector<Span> spansFor (int sourceLength, int resultLength)
    {
        const auto step = static_cast<double> (sourceLength) / resultLength;
        std::vector<Span> spans (static_cast<size_t> (resultLength));
        for (int i = 0; i < resultLength; ++i)
        {
            const auto start = i * step;
            const auto end = std::min ((i + 1) * step, static_cast<double> (sourceLength));
            auto& span = spans[static_cast<size_t> (i)];
            span.first = static_cast<int> (start);
            for (auto p = span.first; p < sourceLength && p < end; ++p)
            {
                const auto covered = std::min (end, p + 1.0) - std::max (start, static_cast<double> (p));
                span.weights.push_back (static_cast<float> (covered / step));
            }
        }
        return spans;
    }
} // namespace

juce::Image ImageDownscaler::downscale (const juce::Image& source, int width, int height)
{
    if (! source.isValid() || width <= 0 || height <= 0)
        return {};
    if (width >= source.getWidth() || height >= source.getHeight())
        return source.convertedToFormat (juce::Image::ARGB)
            .rescaled (width, height, juce::Graphics::highResamplingQuality);

    const auto argb = source.convertedToFormat (juce::Image::ARGB);
    const auto sourceWidth = argb.getWidth();
    const auto columns = spansFor (sourceWidth, width);
    const auto rows = spansFor (argb.getHeight(), height);

    juce::Image result (juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData in (argb, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);

    // Premultiplied channels average correctly as they are; each result row first gathers its
    // source rows, then each pixel its columns.
    std::vector<std::array<float, 4>> rowSum (static_cast<size_t> (sourceWidth));
    for (int y = 0; y < height; ++y)
    {
        std::fill (rowSum.begin(), rowSum.end(), std::array<float, 4>{});
        const auto& rowSpan = rows[static_cast<size_t> (y)];
        for (size_t r = 0; r < rowSpan.weights.size(); ++r)
        {
            const auto weight = rowSpan.weights[r];
            const auto* pixel =
                reinterpret_cast<const juce::PixelARGB*> (in.getLinePointer (rowSpan.first + static_cast<int> (r)));
            for (int x = 0; x < sourceWidth; ++x, pixel = juce::addBytesToPointer (pixel, in.pixelStride))
            {
                auto& sum = rowSum[static_cast<size_t> (x)];
                sum[0] += weight * pixel->getAlpha();
                sum[1] += weight * pixel->getRed();
                sum[2] += weight * pixel->getGreen();
                sum[3] += weight * pixel->getBlue();
            }
        }

        auto* target = reinterpret_cast<juce::PixelARGB*> (out.getLinePointer (y));
        for (int x = 0; x < width; ++x, target = juce::addBytesToPointer (target, out.pixelStride))
        {
            const auto& columnSpan = columns[static_cast<size_t> (x)];
            std::array<float, 4> sum{};
            for (size_t c = 0; c < columnSpan.weights.size(); ++c)
            {
                const auto& add = rowSum[static_cast<size_t> (columnSpan.first) + c];
                for (size_t k = 0; k < 4; ++k)
                    sum[k] += columnSpan.weights[c] * add[k];
            }
            const auto channel = [] (float value)
            { return static_cast<juce::uint8> (juce::jlimit (0, 255, juce::roundToInt (value))); };
            const auto alpha = channel (sum[0]);
            // Rounding must not leave a colour channel above its alpha in premultiplied form.
            target->setARGB (alpha,
                             std::min (channel (sum[1]), alpha),
                             std::min (channel (sum[2]), alpha),
                             std::min (channel (sum[3]), alpha));
        }
    }
    return result;
}
} // namespace zozavodi
