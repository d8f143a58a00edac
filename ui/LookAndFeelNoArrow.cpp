/*
 * Sizes and places a combo box's text from the box's height: textArea keeps an inset on the left
 * and room for the chevron on the right, getComboBoxFont lowers the font until the widest choice
 * fits that area, and both positionComboBoxText and getLabelFont use that font, so the label keeps
 * it when it repaints. drawComboBox only fills and outlines the field.
 */
#include "ui/LookAndFeelNoArrow.h"

#include <algorithm>

namespace zozavodi
{
// Example: a 120 by 20 box gives an inset of 4 (3.6 rounded), room of 10, and a text area from x
// 4, 106 wide; a box too narrow gets width 0.
juce::Rectangle<int> LookAndFeelNoArrow::textArea (const juce::ComboBox& box)
{
    const auto height = static_cast<float> (box.getHeight());
    const auto inset = juce::roundToInt (height * textInsetShare);
    const auto room = juce::roundToInt (height * chevronRoomShare);
    return {inset, 0, std::max (box.getWidth() - inset - room, 0), box.getHeight()};
}

void LookAndFeelNoArrow::drawComboBox (
    juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    // Inside a property panel the box sits flush with its row.
    const auto corner = box.findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr ? 0.0f : 3.0f;

    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (juce::Rectangle<int> (0, 0, width, height).toFloat(), corner);

    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (0.5f,
                            0.5f,
                            static_cast<float> (std::max (width - 1, 0)),
                            static_cast<float> (std::max (height - 1, 0)),
                            corner,
                            1.0f);
}

juce::Font LookAndFeelNoArrow::getComboBoxFont (juce::ComboBox& box)
{
    // Example: a 20 px box starts at 11.5; never below 1.
    juce::Font font (std::max (static_cast<float> (box.getHeight()) * textHeightShare, 1.0f));
    // The text shown with nothing selected counts as a choice too.
    auto widest = font.getStringWidthFloat (box.getTextWhenNothingSelected());
    for (int i = 0; i < box.getNumItems(); ++i)
        widest = std::max (widest, font.getStringWidthFloat (box.getItemText (i)));

    // A hair of slack: the label measures the glyphs again when it lays them out.
    const auto room = static_cast<float> (textArea (box).getWidth()) - 0.5f;
    // Example: widest 130 and room 105.5 give 11.5 * 105.5 / 130, about 9.33. With no room left
    // the font is left as it is.
    if (widest > room && room > 0.0f)
        font.setHeight (std::max (font.getHeight() * room / widest, 1.0f));
    return font;
}

void LookAndFeelNoArrow::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto area = textArea (box);
    // The label starts at the box's left edge and its left border equals the inset, so the text
    // begins where the text area does.
    label.setBounds (0, 0, area.getRight(), box.getHeight());
    label.setBorderSize ({0, area.getX(), 0, 0});
    label.setFont (getComboBoxFont (box));
    // 1.0 forbids narrowing the letters, so only the font's height makes the text fit.
    label.setMinimumHorizontalScale (1.0f);
}

juce::Font LookAndFeelNoArrow::getLabelFont (juce::Label& label)
{
    // Labels outside a combo box keep the framework's font.
    if (auto* box = dynamic_cast<juce::ComboBox*> (label.getParentComponent()))
        return getComboBoxFont (*box);
    return juce::LookAndFeel_V4::getLabelFont (label);
}
} // namespace zozavodi
