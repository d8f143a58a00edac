#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace zozavodi
{
/** Identifiers of the user-interface state tree, shared by the processor, the editor and its views. */
namespace ConfigStateIds
{
    extern const juce::Identifier type;
    extern const juce::Identifier isAdvanced;
    extern const juce::Identifier isDark;

    /** A fresh instance's tree: every property we know, at its default. */
    juce::ValueTree makeDefaultTree();
} // namespace ConfigStateIds
} // namespace zozavodi
