/*
 * Shows the about text in a read-only editor that the constructor sets up once. Each paint copies
 * the script's text and font size from the view's properties into the editor, and each resize
 * makes the editor fill the view.
 */
#include "ui/AboutTextView.h"

#include <cmath>

namespace zozavodi
{
const juce::Identifier AboutTextView::textProperty ("text");
const juce::Identifier AboutTextView::fontSizeProperty ("font-size");

AboutTextView::AboutTextView()
    : textEditor (juce::String(), 0)
{
    addAndMakeVisible (textEditor);
    textEditor.setReadOnly (true);
    textEditor.setColour (juce::TextEditor::textColourId, juce::Colour (224, 224, 224));
    // An alpha of zero makes the editor's background transparent, so the about background shows
    // through the text.
    textEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00FFFFFFu));
    textEditor.setCaretVisible (false);
    // Word wrap is on, so long lines break at the width that resized gives the editor.
    textEditor.setMultiLine (true, true);
    textEditor.setLineSpacing (1.2f);
}

AboutTextView::~AboutTextView() = default;

void AboutTextView::paint (juce::Graphics& g)
{
    blueprint::View::paint (g);

    for (const auto& property : props)
    {
        if (property.name == textProperty)
        {
            // This runs again on every paint, and the second argument sends the editor's
            // text-change message.
            textEditor.setText (property.value.toString(), true);
        }
        else if (property.name == fontSizeProperty)
        {
            // The property's var is converted through double to float, so a value of 16 gives a
            // font height of 16.
            const auto height = static_cast<float> (static_cast<double> (property.value));
            // A size that is no number keeps the font; re-applying an unchanged one would re-lay
            // the whole text on every paint.
            if (std::isfinite (height) && ! juce::approximatelyEqual (height, textEditor.getFont().getHeight()))
                textEditor.applyFontToAllText (juce::Font (fontName, height, juce::Font::plain), true);
        }
    }
}

void AboutTextView::resized()
{
    blueprint::View::resized();
    textEditor.setBounds (getLocalBounds());
}
} // namespace zozavodi
