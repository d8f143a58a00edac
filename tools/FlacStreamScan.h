#pragma once

#include <juce_core/juce_core.h>

namespace zozavodi
{
/** What a FLAC file's frames actually hold, found by decoding every one of them: the framework's
    reader fills whatever it cannot decode with zeros, so a file cut short would read as the
    header's full length ending in silence. Main thread. */
class FlacStreamScan
{
public:
    struct Result
    {
        bool opened = false;           // the decoder took the file as FLAC
        juce::int64 headerSamples = 0; // the stream information's total; 0 where it is unknown
        juce::int64 frameSamples = 0;  // the samples of the whole frames the decoder gave
    };

    static Result of (const juce::File& file);
};
} // namespace zozavodi
