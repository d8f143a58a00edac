#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zozavodi
{
/** Draws a combo box as a plain rounded field with its outline and without the arrow; the skins
    draw a small chevron at the right end of the field instead. The text grows and shrinks with
    the box, as the rest of the window does, and keeps clear of the chevron: where the longest
    choice ("Binaural(ZUD)" in the small output selector) would not fit, the whole font is made
    smaller rather than the letters narrowed. */
class LookAndFeelNoArrow : public juce::LookAndFeel_V4
{
public:
    /** The text's height as a share of the box's, as the value labels beside the selectors have. */
    static constexpr float textHeightShare = 0.575f;
    /** The room kept free at the right end for the skins' chevron, and the text's inset on the
        left, as shares of the box's height (the chevron grows with the window too). */
    static constexpr float chevronRoomShare = 0.5f;
    static constexpr float textInsetShare = 0.18f;

    /** Where a box's text goes, in the box. */
    static juce::Rectangle<int> textArea (const juce::ComboBox& box);

    void drawComboBox (juce::Graphics& g,
                       int width,
                       int height,
                       bool isButtonDown,
                       int buttonX,
                       int buttonY,
                       int buttonW,
                       int buttonH,
                       juce::ComboBox& box) override;
    /** The box's font: its height follows the box's, lowered so that every choice fits the text
        area unnarrowed. */
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    /** A box's text follows the box's choices at every paint: they may change after its layout. */
    juce::Font getLabelFont (juce::Label& label) override;
};
} // namespace zozavodi
