/*
 * Defines the user-interface state tree's type and property identifiers, and builds a fresh tree
 * with both flags false.
 */
#include "core/ConfigStateIds.h"

namespace zozavodi
{
namespace ConfigStateIds
{
    const juce::Identifier type{"ConfigState"};
    const juce::Identifier isAdvanced{"isAdvanced"};
    const juce::Identifier isDark{"isDark"};

    juce::ValueTree makeDefaultTree()
    {
        return juce::ValueTree (type, {{isAdvanced, false}, {isDark, false}});
    }
} // namespace ConfigStateIds
} // namespace zozavodi
