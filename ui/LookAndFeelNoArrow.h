#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zozavodi
{
/** Draws a combo box as a plain rounded field with its outline and without the arrow. */
class LookAndFeelNoArrow : public juce::LookAndFeel_V4
{
public:
    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox& box) override;
};
} // namespace zozavodi
