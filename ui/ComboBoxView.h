#pragma once

#include "blueprint/View.h"
#include "ui/LookAndFeelNoArrow.h"

namespace zozavodi
{
/** A script view around a drop-down list, styled and filled from its script properties:
    "value", "options" ([{ value, label }]), "onChange" (called with the chosen item id), the
    colours "background-color", "color", "arrow-color", "button-color", "focused-outline-color",
    "outline-color", "popup-color", "highlight-color", "highlight-background-color", and
    "no-arrow". The properties are applied at every paint, in the order the script first set them.
    Message thread only. */
class ComboBoxView : public blueprint::View
{
public:
    ComboBoxView();
    ~ComboBoxView() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::ComboBox& getComboBox() noexcept { return comboBox; }

private:
    void applyProperty (const juce::Identifier& name, const juce::var& value);
    void setPopupColour (int colourId, const juce::var& value);

    juce::LookAndFeel_V4 plainLookAndFeel;
    LookAndFeelNoArrow noArrowLookAndFeel;
    juce::ComboBox comboBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBoxView)
};
} // namespace zozavodi
