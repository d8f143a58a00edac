#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zozavodi
{
/** Draws a combo box as a plain rounded field with its outline and without the arrow. The text
    takes most of the arrow's room too and is narrowed to fit, so that a long choice ("Binaural(ZUD)" in
    the small output selector) shows whole instead of cut to an ellipsis. */
class LookAndFeelNoArrow : public juce::LookAndFeel_V4
{
public:
    /** How far the text may be narrowed before it is cut. */
    static constexpr float minimumTextScale = 0.5f;
    /** Pixels kept free at the right end, where the skins draw the selector's chevron. */
    static constexpr int chevronRoom = 7;

    void drawComboBox (juce::Graphics& g,
                       int width,
                       int height,
                       bool isButtonDown,
                       int buttonX,
                       int buttonY,
                       int buttonW,
                       int buttonH,
                       juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
};
} // namespace zozavodi
