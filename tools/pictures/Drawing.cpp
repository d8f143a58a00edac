#include "Drawing.h"

#include <BinaryData.h>

namespace zozavodi::pictures
{

juce::Image newPicture (int width, int height)
{
    return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

juce::Font roboto (float height)
{
    static const auto typeface = juce::Typeface::createSystemTypefaceFor (
        BinaryData::RobotoRegular_ttf, static_cast<size_t> (BinaryData::RobotoRegular_ttfSize));
    return juce::Font (typeface).withHeight (height);
}

juce::Path textOutline (const juce::String& text, juce::Point<float> centre, float capHeight, float extraKerning)
{
    // Roboto's cap height is 0.711 of its em; JUCE's font height is the ascent plus descent,
    // 1.172 em, so a cap height h needs a font height of h * 1.172 / 0.711.
    auto font = roboto (capHeight * 1.6484f);
    font.setExtraKerningFactor (extraKerning);

    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);

    // Centre on the ink's width and on the cap height, so that lower-case descenders hang below.
    const auto ink = outline.getBounds();
    outline.applyTransform (
        juce::AffineTransform::translation (centre.x - ink.getCentreX(), centre.y + capHeight * 0.5f));
    return outline;
}

void drawCaption (
    juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, juce::Colour colour, float capHeight)
{
    g.setColour (colour);
    g.fillPath (textOutline (text.toUpperCase(), box.getCentre(), capHeight, 0.12f));
}

void drawSourceBadge (juce::Graphics& g, juce::Point<float> centre, float radius, const juce::String& name)
{
    const auto disc = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);

    juce::ColourGradient fill (
        juce::Colour (0xffffb3b0), centre.x, disc.getY(), juce::Colour (0xffe9707f), centre.x, disc.getBottom(), false);
    g.setGradientFill (fill);
    g.fillEllipse (disc);

    g.setColour (juce::Colour (0xfffff4f2));
    g.drawEllipse (disc.reduced (radius * 0.045f), radius * 0.09f);

    // Fewer letters stand larger; the letters are emboldened by a stroke of their own colour.
    const auto letters = name.length();
    const auto capHeight = radius * (letters <= 1 ? 0.78f : letters == 2 ? 0.62f : 0.46f);
    const auto outline = textOutline (name, centre, capHeight);
    g.setColour (juce::Colour (0xff3b1119));
    g.fillPath (outline);
    g.strokePath (outline, juce::PathStrokeType (capHeight * 0.06f, juce::PathStrokeType::curved));
}

} // namespace zozavodi::pictures
