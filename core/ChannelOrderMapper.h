#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <vector>

namespace zozavodi
{
/** Presents each host block in the host's speaker order by reordering channel pointers, never samples. */
class ChannelOrderMapper
{
public:
    /** Host thread, from prepareToPlay. */
    void prepare (juce::AudioProcessor& processor);

    /** Audio thread. The result refers to the host's sample memory. */
    juce::AudioBuffer<float> map (juce::AudioBuffer<float>& buffer) noexcept;

    void clear();

private:
    std::vector<int> indices;
    std::vector<float*> pointers;
};
} // namespace zozavodi
