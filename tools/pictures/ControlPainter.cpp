/*
 * Paints each control picture into a new image of the size asked for. Every coordinate is a
 * fraction of the width, the height or their smaller side, so any size gives the same shape. Each
 * picture is layered shadow first, then the filled body, then outlines and highlights, because
 * later fills cover earlier ones. Colours come from the caller, from fixed ARGB values or from the
 * accent palette.
 */
#include "ControlPainter.h"

#include "Drawing.h"
#include "Theme.h"

namespace zozavodi::pictures
{

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    // A stadium (a rectangle with round ends) of the given length and height, centred on the origin
    // along the x axis.
    juce::Path stadium (float length, float height)
    {
        juce::Path shape;
        // A corner radius of half the height makes both ends semicircles. Centring the shape on
        // the origin lets one transform both shift and turn it.
        shape.addRoundedRectangle (-length * 0.5f, -height * 0.5f, length, height, height * 0.5f);
        return shape;
    }
} // namespace

juce::Image ControlPainter::paintKnobIndicator (juce::Colour colour, int width, int height)
{
    auto picture = newPicture (width, height);
    juce::Graphics g (picture);
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);

    // The knob view turns this picture about its centre, so the mark sits on the vertical centre
    // line, from 0.44 to 0.27 of the height away from the centre.
    juce::Path mark;
    // At w = 100 the mark spans x 47.2 to 52.8, and its 2.8 radius rounds each end fully.
    mark.addRoundedRectangle (w * 0.5f - w * 0.028f, h * 0.06f, w * 0.056f, h * 0.17f, w * 0.028f);

    // The shadow is drawn first, so the fill covers its middle and only a glow 7% of the width
    // wide stays around the mark.
    juce::DropShadow (colour.withAlpha (0.55f), juce::roundToInt (w * 0.07f), {}).drawForPath (g, mark);
    g.setColour (colour);
    g.fillPath (mark);
    g.setColour (juce::Colours::white.withAlpha (0.45f));
    // The highlight is 0.02 of the width wide and runs from 0.075 to 0.215 of the height, so it
    // sits wholly inside the mark.
    g.fillRoundedRectangle (w * 0.5f - w * 0.01f, h * 0.075f, w * 0.02f, h * 0.14f, w * 0.01f);
    return picture;
}

juce::Image ControlPainter::paintLink (bool on, int width, int height)
{
    auto picture = newPicture (width, height);
    juce::Graphics g (picture);
    // The smaller side sets every size, so a non-square picture still holds a round disc.
    const auto size = static_cast<float> (std::min (width, height));
    const auto centre = picture.getBounds().toFloat().getCentre();
    // A disc of 0.84 of the size leaves 0.08 on each side, as much as the shadow's radius (0.06)
    // plus its downward offset (0.02).
    const auto disc = juce::Rectangle<float> (size * 0.84f, size * 0.84f).withCentre (centre);

    juce::Path discOutline;
    discOutline.addEllipse (disc);
    juce::DropShadow (
        juce::Colours::black.withAlpha (0.6f), juce::roundToInt (size * 0.06f), {0, juce::roundToInt (size * 0.02f)})
        .drawForPath (g, discOutline);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff454a53),
                                             centre.x,
                                             disc.getY(),
                                             juce::Colour (0xff25282e),
                                             centre.x,
                                             disc.getBottom(),
                                             false));
    g.fillPath (discOutline);
    g.setColour (on ? juce::Colour (0xffe9ecef) : juce::Colour (0xff5e656f));
    // When on, the rim is brighter and thicker (0.035 of the size against 0.025).
    g.drawEllipse (disc.reduced (size * 0.015f), size * (on ? 0.035f : 0.025f));

    // Two links of a chain, diagonal: interlocked when on, pulled apart with a gap when off.
    const auto linkLength = size * (on ? 0.36f : 0.3f);
    const auto linkHeight = size * 0.17f;
    const auto offset = on ? size * 0.1f : size * 0.19f;
    const auto stroke =
        juce::PathStrokeType (size * 0.055f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    const auto turn = juce::AffineTransform::rotation (-pi * 0.25f).translated (centre);
    const auto glyphColour = on ? juce::Colour (0xfff4f6f8) : juce::Colour (0xff7d848e);

    g.setColour (glyphColour);
    for (const auto side : {-1.0f, 1.0f})
    {
        auto link = stadium (linkLength, linkHeight);
        // The shift is applied before the turn, so each link moves along its own axis and the pair
        // is then tilted 45 degrees and moved to the centre.
        link.applyTransform (juce::AffineTransform::translation (side * offset, 0.0f).followedBy (turn));
        g.strokePath (link, stroke);
    }

    if (! on)
    {
        // Short sparks across the gap.
        for (const auto side : {-1.0f, 1.0f})
        {
            // Each spark runs across the link axis at its middle, from 0.07 to 0.15 of the size
            // out. It is turned with the links and drawn in the glyph colour already set.
            juce::Line<float> spark ({0.0f, side * size * 0.07f}, {0.0f, side * size * 0.15f});
            spark.applyTransform (turn);
            g.drawLine (spark, size * 0.03f);
        }
    }
    return picture;
}

juce::Image ControlPainter::paintSliderHandle (int width, int height)
{
    auto picture = newPicture (width, height);
    juce::Graphics g (picture);
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);
    // Insetting the cap by 8% and 6% leaves room for the 2-pixel shadow and its 1-pixel drop.
    const auto cap = juce::Rectangle<float> (w, h).reduced (w * 0.08f, h * 0.06f);

    juce::Path outline;
    outline.addRoundedRectangle (cap, w * 0.14f);
    juce::DropShadow (juce::Colours::black.withAlpha (0.65f), 2, {0, 1}).drawForPath (g, outline);

    juce::ColourGradient body (
        juce::Colour (0xfff1f2f4), 0.0f, cap.getY(), juce::Colour (0xff9aa0a8), 0.0f, cap.getBottom(), false);
    // Two stops only 0.04 apart make a sharp change of shade at the middle, so the cap reads as
    // two bevelled halves.
    body.addColour (0.48, juce::Colour (0xffd3d7dc));
    body.addColour (0.52, juce::Colour (0xffb9bec5));
    g.setGradientFill (body);
    g.fillPath (outline);
    g.setColour (juce::Colour (0xff3b4047));
    g.strokePath (outline, juce::PathStrokeType (0.8f));

    // Grip lines above and below the centre line.
    for (const auto fraction : {0.22f, 0.32f, 0.68f, 0.78f})
    {
        const auto y = cap.getY() + cap.getHeight() * fraction;
        g.setColour (juce::Colour (0x66000000));
        g.drawLine (cap.getX() + w * 0.2f, y, cap.getRight() - w * 0.2f, y, 0.8f);
        g.setColour (juce::Colour (0x99ffffff));
        g.drawLine (cap.getX() + w * 0.2f, y + 0.8f, cap.getRight() - w * 0.2f, y + 0.8f, 0.6f);
    }

    g.setColour (accent::pink);
    // A 2-pixel pink strip on the cap's centre line, 1 pixel in from each side, marks the handle's
    // position.
    g.fillRect (cap.getX() + 1.0f, cap.getCentreY() - 1.0f, cap.getWidth() - 2.0f, 2.0f);
    return picture;
}

juce::Image ControlPainter::paintTranscodeSlider (int order, int width, int height)
{
    auto picture = newPicture (width, height);
    juce::Graphics g (picture);
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);
    // An order outside 1 to 7 paints the disabled slider: a dimmer track highlight, grey stops,
    // and no lit bar or knob.
    const auto enabled = order >= 1 && order <= 7;
    const auto centreY = h * 0.5f;

    // Everything scales with the picture, so the 16-bit pictures can be drawn larger and reduced.
    const auto track = juce::Rectangle<float> (w * 0.055f, centreY - h * 0.09f, w * 0.89f, h * 0.18f);
    const auto firstStop = w * 0.085f, lastStop = w * 0.915f;
    // The seven stops are spread evenly from 0.085 w to 0.915 w. At w = 200, step 4 is 17 + 166 ×
    // 3 / 6 = 100, the centre.
    const auto stopX = [&] (int step)
    { return firstStop + (lastStop - firstStop) * static_cast<float> (step - 1) / 6.0f; };

    juce::Path trackOutline;
    trackOutline.addRoundedRectangle (track, track.getHeight() * 0.5f);
    g.setColour (juce::Colours::white.withAlpha (enabled ? 0.18f : 0.1f));
    // Painted before the track and 0.02 of the height lower, so only a thin edge shows below it.
    g.fillRoundedRectangle (track.translated (0.0f, h * 0.02f), track.getHeight() * 0.5f);
    g.setGradientFill (juce::ColourGradient (
        juce::Colour (0xff0b0c0e), 0.0f, track.getY(), juce::Colour (0xff23262b), 0.0f, track.getBottom(), false));
    g.fillPath (trackOutline);

    if (enabled)
    {
        // The orders up to the chosen one are lit.
        const auto lit = track.withRight (stopX (order))
                             .reduced (0.0f, track.getHeight() * 0.18f)
                             .withLeft (track.getX() + track.getHeight() * 0.18f);
        // The gradient always ends at stop 7, so a low order shows only its darker start.
        g.setGradientFill (
            juce::ColourGradient (accent::cyan.darker (0.5f), lit.getX(), 0.0f, accent::cyan, stopX (7), 0.0f, false));
        g.fillRoundedRectangle (lit, lit.getHeight() * 0.5f);
    }

    for (int step = 1; step <= 7; ++step)
    {
        const auto radius = h * 0.045f;
        // Every stop up to and including the order is lit; a disabled slider has none lit.
        const auto isLit = enabled && step <= order;
        g.setColour (isLit ? juce::Colour (0xffe6fbfd) : juce::Colour (enabled ? 0xff69707a : 0xff4b5058));
        g.fillEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre ({stopX (step), centreY}));
    }

    if (enabled)
    {
        // The knob is painted after the stops, so it covers the stop at the chosen order.
        const auto radius = h * 0.34f;
        const auto knob = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre ({stopX (order), centreY});
        juce::Path knobOutline;
        knobOutline.addEllipse (knob);
        juce::DropShadow (
            juce::Colours::black.withAlpha (0.6f), juce::roundToInt (h * 0.08f), {0, juce::roundToInt (h * 0.03f)})
            .drawForPath (g, knobOutline);
        g.setGradientFill (juce::ColourGradient (
            juce::Colour (0xfff6f7f8), 0.0f, knob.getY(), juce::Colour (0xffa9aeb6), 0.0f, knob.getBottom(), false));
        g.fillPath (knobOutline);
        g.setColour (accent::cyan);
        g.drawEllipse (knob.reduced (h * 0.035f), h * 0.05f);
        g.setColour (juce::Colour (0xff2b2f35));
        g.drawEllipse (knob, h * 0.015f);
        const auto dot = h * 0.09f;
        g.setColour (accent::cyan.darker (0.3f));
        g.fillEllipse (juce::Rectangle<float> (dot * 2.0f, dot * 2.0f).withCentre (knob.getCentre()));
    }
    return picture;
}

juce::Image ControlPainter::paintAttenuationHandle (juce::Colour colour, int width, int height)
{
    auto picture = newPicture (width, height);
    juce::Graphics g (picture);
    // The 1.5-pixel inset keeps the outer outline, which reaches 0.3 pixels past the disc, inside
    // the image.
    const auto disc = picture.getBounds().toFloat().reduced (1.5f);

    g.setGradientFill (juce::ColourGradient (
        colour.brighter (0.35f), 0.0f, disc.getY(), colour.darker (0.25f), 0.0f, disc.getBottom(), false));
    g.fillEllipse (disc);
    g.setColour (juce::Colours::white.withAlpha (0.9f));
    // A white ring just inside the dark edge separates the coloured disc from whatever lies behind
    // it.
    g.drawEllipse (disc.reduced (0.9f), 1.3f);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (disc, 0.6f);
    return picture;
}

} // namespace zozavodi::pictures
