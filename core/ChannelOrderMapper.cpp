#include "core/ChannelOrderMapper.h"

namespace zozavodi
{
void ChannelOrderMapper::prepare (juce::AudioProcessor& processor)
{
    // The framework's VST3 wrapper keeps its speaker mapping to itself. For the mono and stereo
    // buses this edition accepts that mapping is the identity, so its inverse is too.
    const auto inputChannels = processor.getBusCount (true) > 0 ? processor.getChannelCountOfBus (true, 0) : 0;
    const auto outputChannels = processor.getBusCount (false) > 0 ? processor.getChannelCountOfBus (false, 0) : 0;

    indices.resize (static_cast<size_t> (inputChannels));
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<int> (i);

    pointers.assign (static_cast<size_t> (juce::jmax (inputChannels, outputChannels)), nullptr);
}

juce::AudioBuffer<float> ChannelOrderMapper::map (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    auto* const* hostPointers = buffer.getArrayOfWritePointers();

    // Not prepared for this width (a block before prepareToPlay, or a host that sends more
    // channels than it announced): present the host's own order rather than write out of bounds.
    if (static_cast<size_t> (numChannels) > pointers.size())
        return {hostPointers, numChannels, buffer.getNumSamples()};

    for (int i = 0; i < numChannels; ++i)
    {
        const auto index = static_cast<size_t> (i);
        auto target = index < indices.size() ? static_cast<size_t> (indices[index]) : index;
        if (target >= pointers.size())
            target = index;
        pointers[target] = hostPointers[i];
    }

    return {pointers.data(), numChannels, buffer.getNumSamples()};
}

void ChannelOrderMapper::clear()
{
    indices.clear();
    pointers.clear();
}
} // namespace zozavodi
