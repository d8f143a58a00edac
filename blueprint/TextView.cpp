/*
 * Turns the view's raw-text children and its style properties into a JUCE text layout, which
 * serves both for measuring and for painting. getText joins the text runs, and getFont and
 * createLayout read the properties into an AttributedString. measureText and paint each build a
 * new layout on every call, so a change to the text or a property shows at the next measure or
 * paint.
 */
#include "TextView.h"

#include "RawTextView.h"

#include <cmath>

namespace blueprint
{

namespace
{
    const juce::Identifier colourProperty ("color");
    const juce::Identifier fontSizeProperty ("font-size");
    const juce::Identifier fontFamilyProperty ("font-family");
    const juce::Identifier fontStyleProperty ("font-style");
    const juce::Identifier justificationProperty ("justification");
    const juce::Identifier lineSpacingProperty ("line-spacing");
    const juce::Identifier wordWrapProperty ("word-wrap");

    constexpr float defaultFontSize = 12.0f;
    // Layout width used when maxWidth is not a usable bound; it is wide enough that in practice
    // lines split only at line breaks in the text.
    constexpr float unboundedWidth = 1.0e6f;
} // namespace

juce::String TextView::getText() const
{
    juce::String text;
    // Children that are not raw-text runs, such as nested views, add nothing, so a view with no
    // runs yields empty text.
    for (auto* child : getChildren())
        if (auto* run = dynamic_cast<RawTextView*> (child))
            text << run->getText();
    return text;
}

juce::Font TextView::getFont() const
{
    // A missing font-size gives 12. font-style is read as an int of juce::Font style flags, so 3
    // means bold italic.
    const auto size =
        props.contains (fontSizeProperty) ? static_cast<float> (props[fontSizeProperty]) : defaultFontSize;
    const auto style =
        props.contains (fontStyleProperty) ? static_cast<int> (props[fontStyleProperty]) : juce::Font::plain;
    if (props.contains (fontFamilyProperty))
        return juce::Font (props[fontFamilyProperty].toString(), size, style);
    return juce::Font (size, style);
}

juce::TextLayout TextView::createLayout (float maxWidth) const
{
    juce::AttributedString text;
    text.setText (getText());
    text.setFont (getFont());
    text.setColour (props.contains (colourProperty) ? juce::Colour::fromString (props[colourProperty].toString())
                                                    : juce::Colours::black);
    text.setJustification (props.contains (justificationProperty)
                               ? juce::Justification (static_cast<int> (props[justificationProperty]))
                               : juce::Justification (juce::Justification::topLeft));
    if (props.contains (lineSpacingProperty))
        text.setLineSpacing (static_cast<float> (props[lineSpacingProperty]));
    if (props.contains (wordWrapProperty) && static_cast<int> (props[wordWrapProperty]) == 0)
        text.setWordWrap (juce::AttributedString::none);

    juce::TextLayout layout;
    // NaN, infinite, zero and negative widths all fall back to the wide width; for example, a
    // maxWidth of 0 lays out at 1e6.
    layout.createLayout (text, std::isfinite (maxWidth) && maxWidth > 0.0f ? maxWidth : unboundedWidth);
    return layout;
}

juce::Rectangle<float> TextView::measureText (float maxWidth) const
{
    const auto layout = createLayout (maxWidth);
    // Rounds up, so a text 40.2 wide is reported as 41 and the box given to the view is not
    // narrower than the text.
    return {std::ceil (layout.getWidth()), std::ceil (layout.getHeight())};
}

void TextView::paint (juce::Graphics& g)
{
    View::paint (g);
    // Lays out at the component's current width, so the wrapping matches what measureText gives
    // for that width; background and border are painted first, underneath the text.
    createLayout (static_cast<float> (getWidth())).draw (g, getLocalBounds().toFloat());
}

} // namespace blueprint
