#include "ui/AdvancedModeSwitch.h"

#include "core/ConfigStateIds.h"

namespace zozavodi
{
AdvancedModeSwitch::AdvancedModeSwitch (juce::ValueTree& tree)
    : configState (tree)
{
    // On the press, not the release: the release may land after the window has been resized.
    mouseListener.onMouseDown = [this] (const juce::MouseEvent&) { toggle(); };
    addMouseListener (&mouseListener, true);
}

AdvancedModeSwitch::~AdvancedModeSwitch()
{
    removeMouseListener (&mouseListener);
}

void AdvancedModeSwitch::toggle()
{
    configState.setProperty (
        ConfigStateIds::isAdvanced, ! static_cast<bool> (configState[ConfigStateIds::isAdvanced]), nullptr);
}
} // namespace zozavodi
