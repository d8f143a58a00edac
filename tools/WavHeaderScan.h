#pragma once

#include <juce_core/juce_core.h>

namespace zozavodi
{
/** The few facts of a RIFF or RF64 WAVE file's header that the framework's WAV reader does not
    give: the format of the samples (it turns down some of them) and where the data chunk starts
    and what size it declares. Its chunks are walked, each step at least 8 bytes on. Main thread. */
class WavHeaderScan
{
public:
    struct Result
    {
        bool isWave = false;        // a RIFF or RF64 form of type WAVE
        bool isRf64 = false;        // sizes of 0xffffffff stand for the 64-bit ones of its ds64 chunk
        juce::uint16 formatTag = 0; // the sub-format's tag for the extensible format
        juce::uint16 bitsPerSample = 0;
        juce::int64 dataStart = -1; // where the first data chunk's samples start; -1: none was reached
        juce::uint32 declaredDataBytes = 0;
    };

    static constexpr juce::uint16 ieeeFloatFormat = 3;
    // What encoders writing to a pipe leave in a size they cannot go back to fill in.
    static constexpr juce::uint32 unsetSize = 0xffffffffu;

    static Result of (const juce::File& file);
};
} // namespace zozavodi
