#include "engine/FormatConverter.h"

#include <array>
#include <cmath>

namespace zozavodi
{
namespace
{
    // FuMa channel letters by index: W X Y Z R S T U V K L M N O P Q. The gains undo MaxN (and the
    // -3 dB on W) into SN3D, each the single-precision square root of its fraction.
    const std::array<ChannelRoute, FormatConverter::maxRoutes> fumaToAcnSn3dRoutes{
        ChannelRoute{0, std::sqrt (2.0f)},        // W
        ChannelRoute{2, 1.0f},                    // Y
        ChannelRoute{3, 1.0f},                    // Z
        ChannelRoute{1, 1.0f},                    // X
        ChannelRoute{8, std::sqrt (0.75f)},       // V
        ChannelRoute{6, std::sqrt (0.75f)},       // T
        ChannelRoute{4, 1.0f},                    // R
        ChannelRoute{5, std::sqrt (0.75f)},       // S
        ChannelRoute{7, std::sqrt (0.75f)},       // U
        ChannelRoute{15, std::sqrt (0.625f)},     // Q
        ChannelRoute{13, std::sqrt (0.5555556f)}, // O
        ChannelRoute{11, std::sqrt (0.7111111f)}, // M
        ChannelRoute{9, 1.0f},                    // K
        ChannelRoute{10, std::sqrt (0.7111111f)}, // L
        ChannelRoute{12, std::sqrt (0.5555556f)}, // N
        ChannelRoute{14, std::sqrt (0.625f)},     // P
    };
} // namespace

juce::Array<ChannelRoute> FormatConverter::getChannelRouting (int routingMode)
{
    if (routingMode != fumaToAcnSn3d)
        return {};
    return {fumaToAcnSn3dRoutes.data(), static_cast<int> (fumaToAcnSn3dRoutes.size())};
}

void FormatConverter::prepareToPlay (double, int maximumBlockSize)
{
    const int numSamples = juce::jmax (0, maximumBlockSize);
    if (scratch.getNumChannels() != maxRoutes || scratch.getNumSamples() != numSamples)
        scratch.setSize (maxRoutes, numSamples);
}

void FormatConverter::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    if (mode.load() == fumaToAcnSn3d)
        applyChannelRouting (buffer, fumaToAcnSn3dRoutes.data(), static_cast<int> (fumaToAcnSn3dRoutes.size()));
}

void FormatConverter::applyChannelRouting (juce::AudioBuffer<float>& buffer,
                                           const juce::Array<ChannelRoute>& routes) noexcept
{
    applyChannelRouting (buffer, routes.getRawDataPointer(), routes.size());
}

void FormatConverter::applyChannelRouting (juce::AudioBuffer<float>& buffer,
                                           const ChannelRoute* routes,
                                           int numRoutes) noexcept
{
    const int numChannels = buffer.getNumChannels();
    const int numOutputs = juce::jmin (numRoutes, numChannels, scratch.getNumChannels());
    const int chunkSamples = scratch.getNumSamples();
    if (routes == nullptr || numOutputs <= 0 || chunkSamples == 0)
        return;

    const auto exists = [numChannels] (const ChannelRoute& route)
    { return route.sourceChannel >= 0 && route.sourceChannel < numChannels; };

    // A host that sends more than it announced still gets every sample converted.
    const int numSamples = buffer.getNumSamples();
    for (int start = 0; start < numSamples; start += chunkSamples)
    {
        const int n = juce::jmin (chunkSamples, numSamples - start);
        for (int i = 0; i < numOutputs; ++i)
            if (exists (routes[i]))
                juce::FloatVectorOperations::copyWithMultiply (scratch.getWritePointer (i),
                                                               buffer.getReadPointer (routes[i].sourceChannel, start),
                                                               routes[i].gain,
                                                               n);

        for (int i = 0; i < numOutputs; ++i)
            if (exists (routes[i]))
                buffer.copyFrom (i, start, scratch, i, 0, n);
    }
}
} // namespace zozavodi
