#pragma once

#include "blueprint/View.h"
#include "ui/CustomizableMouseListener.h"

namespace zozavodi
{
/** A transparent click area over the skin's theme switch: a press flips "isDark" in the
    "ConfigState" tree. The tree is the only state; the skin shows the result. Message thread
    only. */
class DarkModeSwitch : public blueprint::View
{
public:
    /** The tree is the processor's own "ConfigState" object, which outlives the view. */
    explicit DarkModeSwitch (juce::ValueTree& configState);
    ~DarkModeSwitch() override;

    void resized() override;

    const juce::Component& getClickArea() const noexcept { return clickArea; }

private:
    void toggle();

    CustomizableMouseListener mouseListener;
    juce::Component clickArea;
    juce::ValueTree& configState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DarkModeSwitch)
};
} // namespace zozavodi
