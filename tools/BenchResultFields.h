#pragma once

#include <juce_core/juce_core.h>

namespace zozavodi
{
/** The line a benchmark process prints for its parent: tab-separated `key=value` fields. */
class BenchResultFields
{
public:
    /** The fields of `line`, keys to values; a field without '=' is skipped. */
    static juce::StringPairArray read (const juce::String& line);
};
} // namespace zozavodi
