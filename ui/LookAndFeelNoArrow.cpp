#include "ui/LookAndFeelNoArrow.h"

namespace zozavodi
{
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

void LookAndFeelNoArrow::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Clear of the small chevron that the skins draw at the right end of each selector's well.
    label.setBounds (1, 1, std::max (box.getWidth() - 1 - chevronRoom, 0), std::max (box.getHeight() - 2, 0));
    label.setFont (getComboBoxFont (box));
    label.setMinimumHorizontalScale (minimumTextScale);
}
} // namespace zozavodi
