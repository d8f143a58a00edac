/*
 * Turns a benchmark process's report line into keys and values, as the cells' and scenarios'
 * fromLine read it.
 */
#include "BenchResultFields.h"

namespace zozavodi
{
juce::StringPairArray BenchResultFields::read (const juce::String& line)
{
    juce::StringPairArray values;
    // Each value runs to the field's end and may itself contain '='; a repeated key keeps its last
    // value.
    for (const auto& field : juce::StringArray::fromTokens (line.trim(), "\t", {}))
        if (field.containsChar ('='))
            values.set (field.upToFirstOccurrenceOf ("=", false, false),
                        field.fromFirstOccurrenceOf ("=", false, false));
    return values;
}
} // namespace zozavodi
