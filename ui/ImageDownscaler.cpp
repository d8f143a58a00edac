#include "ui/ImageDownscaler.h"

#include <algorithm>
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

    /** Each pixel the mean of the 2 x 2 it replaces: exact, and far cheaper than the general
        pass, which then has a quarter of the pixels to read. Both sides must be even. */
    juce::Image halved (const juce::Image& argb)
    {
        const auto width = argb.getWidth() / 2, height = argb.getHeight() / 2;
        juce::Image result (juce::Image::ARGB, width, height, false);
        const juce::Image::BitmapData in (argb, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);
        // Two channels at a time in the 16-bit halves of a word: four bytes sum to at most 1020.
        constexpr juce::uint32 lanes = 0x00ff00ffu, rounding = 0x00020002u;
        for (int y = 0; y < height; ++y)
        {
            const auto* upper = reinterpret_cast<const juce::uint32*> (in.getLinePointer (2 * y));
            const auto* lower = reinterpret_cast<const juce::uint32*> (in.getLinePointer (2 * y + 1));
            auto* target = reinterpret_cast<juce::uint32*> (out.getLinePointer (y));
            for (int x = 0; x < width; ++x)
            {
                const auto a = upper[2 * x], b = upper[2 * x + 1], c = lower[2 * x], d = lower[2 * x + 1];
                const auto even = (a & lanes) + (b & lanes) + (c & lanes) + (d & lanes) + rounding;
                const auto odd =
                    ((a >> 8) & lanes) + ((b >> 8) & lanes) + ((c >> 8) & lanes) + ((d >> 8) & lanes) + rounding;
                target[x] = ((even >> 2) & lanes) | (((odd >> 2) & lanes) << 8);
            }
        }
        return result;
    }
} // namespace

juce::Image ImageDownscaler::downscale (const juce::Image& source, int width, int height)
{
    if (! source.isValid() || width <= 0 || height <= 0)
        return {};
    if (width >= source.getWidth() || height >= source.getHeight())
        return source.convertedToFormat (juce::Image::ARGB)
            .rescaled (width, height, juce::Graphics::highResamplingQuality);

    auto argb = source.convertedToFormat (juce::Image::ARGB);
    while (argb.getWidth() % 2 == 0 && argb.getHeight() % 2 == 0 && argb.getWidth() / 2 >= width &&
           argb.getHeight() / 2 >= height)
        argb = halved (argb);

    const auto sourceWidth = argb.getWidth();
    const auto columns = spansFor (sourceWidth, width);
    const auto rows = spansFor (argb.getHeight(), height);

    juce::Image result (juce::Image::ARGB, width, height, false);
    const juce::Image::BitmapData in (argb, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);

    // Premultiplied channels average correctly as they are, byte by byte in their stored order;
    // each result row first gathers its source rows, then each pixel its columns.
    const auto rowBytes = static_cast<size_t> (sourceWidth) * 4;
    std::vector<float> rowSum (rowBytes);
    for (int y = 0; y < height; ++y)
    {
        std::fill (rowSum.begin(), rowSum.end(), 0.0f);
        const auto& rowSpan = rows[static_cast<size_t> (y)];
        for (size_t r = 0; r < rowSpan.weights.size(); ++r)
        {
            const auto weight = rowSpan.weights[r];
            const auto* line = in.getLinePointer (rowSpan.first + static_cast<int> (r));
            for (size_t i = 0; i < rowBytes; ++i)
                rowSum[i] += weight * static_cast<float> (line[i]);
        }

        auto* target = out.getLinePointer (y);
        for (int x = 0; x < width; ++x)
        {
            const auto& columnSpan = columns[static_cast<size_t> (x)];
            float sum[4] = {};
            const auto* column = rowSum.data() + static_cast<size_t> (columnSpan.first) * 4;
            for (size_t c = 0; c < columnSpan.weights.size(); ++c)
                for (size_t k = 0; k < 4; ++k)
                    sum[k] += columnSpan.weights[c] * column[c * 4 + k];

            juce::uint8 bytes[4];
            for (size_t k = 0; k < 4; ++k)
                bytes[k] = static_cast<juce::uint8> (std::clamp (static_cast<int> (sum[k] + 0.5f), 0, 255));
            // Rounding must not leave a colour above its alpha in premultiplied form.
            const auto alpha = bytes[juce::PixelARGB::indexA];
            auto* pixel = target + static_cast<size_t> (x) * 4;
            for (size_t k = 0; k < 4; ++k)
                pixel[k] = std::min (bytes[k], alpha);
        }
    }
    return result;
}
} // namespace zozavodi
