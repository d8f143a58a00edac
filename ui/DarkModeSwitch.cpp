#include "ui/DarkModeSwitch.h"

#include "core/ConfigStateIds.h"

namespace zozavodi
{
DarkModeSwitch::DarkModeSwitch (juce::ValueTree& tree)
    : configState (tree)
{
    addAndMakeVisible (clickArea);
    // On the press, not the release, so the theme turns as the button goes down.
    mouseListener.onMouseDown = [this] (const juce::MouseEvent&) { toggle(); };
    clickArea.addMouseListener (&mouseListener, true);
}

DarkModeSwitch::~DarkModeSwitch()
{
    clickArea.removeMouseListener (&mouseListener);
}

void DarkModeSwitch::resized()
{
    blueprint::View::resized();
    clickArea.setBounds (0, 0, getWidth(), getHeight());
}

void DarkModeSwitch::toggle()
{
    configState.setProperty (
        ConfigStateIds::isDark, ! static_cast<bool> (configState[ConfigStateIds::isDark]), nullptr);
}
} // namespace zozavodi
