#pragma once

#include "blueprint/View.h"
#include "ui/CustomizableMouseListener.h"

namespace zozavodi
{
/** A transparent click area over the skin's layout switch: a press flips "isAdvanced" in the
    "ConfigState" tree, which widens or narrows the window and changes the layout. Message thread
    only. */
class AdvancedModeSwitch : public blueprint::View
{
public:
    /** The tree is the processor's own "ConfigState" object, which outlives the view. */
    explicit AdvancedModeSwitch (juce::ValueTree& configState);
    ~AdvancedModeSwitch() override;

private:
    void toggle();

    CustomizableMouseListener mouseListener;
    juce::ValueTree& configState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdvancedModeSwitch)
};
} // namespace zozavodi
