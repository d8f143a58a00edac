#include "core/ConfigStateIds.h"

namespace zozavodi
{
namespace ConfigStateIds
{
    const juce::Identifier type{"ConfigState"};
    const juce::Identifier isAdvanced{"isAdvanced"};
    const juce::Identifier isDark{"isDark"};
} // namespace ConfigStateIds
} // namespace zozavodi
