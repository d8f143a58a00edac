/*
 * Paints the small pictures of the top view as images of the requested size: a channel source
 * badge, loudspeakers at their levels, headphones, an ambisonic sound-field figure and a pan
 * handle. Each public painter makes a fresh picture with newPicture, takes the smaller side as its
 * unit and draws everything as fractions of it around the centre, so the figure stays square in
 * any frame. Two local helpers carry the common look: fillWithOutline gives a vertical gradient
 * with the shared dark outline, and chevron builds the level marker. drawHeadphones takes any
 * Graphics, so paintHeadphone can render it into a separate layer and shade under it.
 */
#include "TopViewPainter.h"

#include "Drawing.h"
#include "Theme.h"

#include <cmath>

namespace zozavodi::pictures
{

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    // Every outline, chevron and wave border uses this one colour, so the pictures read as one set
    // over either theme.
    const juce::Colour outlineColour (0xff24282d);

    void
    fillWithOutline (juce::Graphics& g, const juce::Path& shape, juce::Colour top, juce::Colour bottom, float outline)
    {
        const auto bounds = shape.getBounds();
        // The gradient's x stays at 0 for both ends, so it runs purely vertically across the
        // path's own bounds, whatever its position. The stroke comes after the fill, so half its
        // width covers the fill's edge.
        g.setGradientFill (juce::ColourGradient (top, 0.0f, bounds.getY(), bottom, 0.0f, bounds.getBottom(), false));
        g.fillPath (shape);
        g.setColour (outlineColour);
        g.strokePath (shape, juce::PathStrokeType (outline, juce::PathStrokeType::curved));
    }

    // A small chevron pointing up (or down), for the loudspeakers above (or below) the ears.
    juce::Path chevron (juce::Point<float> centre, float size, bool up)
    {
        // Screen y grows downwards, so up uses -1. Tracing up with size 4 at (10, 10): the path
        // runs (6, 12), (10, 8), (14, 12), with the apex on top.
        const auto direction = up ? -1.0f : 1.0f;
        juce::Path shape;
        shape.startNewSubPath (centre.translated (-size, -direction * size * 0.5f));
        shape.lineTo (centre.translated (0.0f, direction * size * 0.5f));
        shape.lineTo (centre.translated (size, -direction * size * 0.5f));
        return shape;
    }
} // namespace

juce::Image TopViewPainter::paintChannelSource (const juce::String& name, int width, int height)
{
    auto picture = newPicture (width, height);
    juce::Graphics g (picture);
    const auto centre = picture.getBounds().toFloat().getCentre();
    // 0.42 of the smaller side leaves a margin for the shadow's blur and offset. At 100 x 80 the
    // radius is 33.6, so the disc is 67.2 across with 6.4 px free above and below.
    const auto radius = static_cast<float> (std::min (width, height)) * 0.42f;

    juce::Path disc;
    disc.addEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
    // The shadow is drawn from the bare disc first, so the badge painted next covers it and only
    // the soft edge shows.
    juce::DropShadow (juce::Colours::black.withAlpha (0.55f), 3, {0, 1}).drawForPath (g, disc);
    drawSourceBadge (g, centre, radius, name);
    return picture;
}

juce::Image TopViewPainter::paintSpeaker (SpeakerLevel level, int width, int height)
{
    auto picture = newPicture (width, height);
    juce::Graphics g (picture);
    const auto size = static_cast<float> (std::min (width, height));
    const auto centre = picture.getBounds().toFloat().getCentre();

    // The overhead cabinet returns early and never reaches the chevron or sound arcs below.
    if (level == SpeakerLevel::top)
    {
        // Overhead: a square cabinet whose driver faces straight down at the listener.
        const auto cabinet = juce::Rectangle<float> (size * 0.5f, size * 0.5f).withCentre (centre);
        juce::Path box;
        box.addRoundedRectangle (cabinet, size * 0.07f);
        juce::DropShadow (juce::Colours::black.withAlpha (0.5f), 3, {0, 1}).drawForPath (g, box);
        fillWithOutline (g, box, juce::Colour (0xffd9dce0), juce::Colour (0xffa9aeb5), size * 0.025f);
        // The circles are filled largest first, so each smaller one sits on the one before: an
        // outer 0.36, a 0.24 cone and a 0.09 centre.
        for (const auto& [fraction, shade] :
             {std::pair{0.36f, 0xff6b727b}, std::pair{0.24f, 0xff8d949d}, std::pair{0.09f, 0xff3a3f46}})
        {
            g.setColour (juce::Colour (shade));
            g.fillEllipse (juce::Rectangle<float> (size * fraction, size * fraction).withCentre (centre));
        }
        g.setColour (outlineColour);
        // Re-strokes the outermost circle so the driver's rim is outlined like the cabinet.
        g.drawEllipse (juce::Rectangle<float> (size * 0.36f, size * 0.36f).withCentre (centre), size * 0.02f);
        return picture;
    }

    // From above: a cabinet whose baffle and driver dome face downwards, with two arcs of sound
    // in front; higher loudspeakers are drawn larger and lighter, lower ones smaller and darker,
    // with a chevron saying which way they sit.
    const auto scale = level == SpeakerLevel::upper ? 1.08f : level == SpeakerLevel::lower ? 0.9f : 1.0f;
    const auto top = level == SpeakerLevel::upper   ? juce::Colour (0xffe3e6e9)
                     : level == SpeakerLevel::lower ? juce::Colour (0xff7a818a)
                                                    : juce::Colour (0xffb7bcc3);
    const auto bottom = level == SpeakerLevel::upper   ? juce::Colour (0xffb4b9c0)
                        : level == SpeakerLevel::lower ? juce::Colour (0xff4d535b)
                                                       : juce::Colour (0xff858c95);
    // Only the shapes scale with the level; stroke widths stay on size, so outlines match across
    // levels. At size 50 an upper unit is 54 and a lower one 45.
    const auto unit = size * scale;

    // The cabinet is raised by 0.08 unit to leave room below for the dome and sound arcs.
    const auto cabinet =
        juce::Rectangle<float> (unit * 0.48f, unit * 0.38f).withCentre (centre.translated (0.0f, -unit * 0.08f));
    // The dome is centred on the cabinet's bottom edge. The pie runs clockwise from 3 o'clock
    // through 6 to 9 o'clock, so only its lower half shows, bulging out of the baffle.
    const auto dome =
        juce::Rectangle<float> (unit * 0.22f, unit * 0.16f).withCentre ({cabinet.getCentreX(), cabinet.getBottom()});
    juce::Path box;
    box.addRoundedRectangle (cabinet, unit * 0.05f);
    juce::Path driver;
    driver.addPieSegment (dome, pi * 0.5f, pi * 1.5f, 0.0f);

    // The shadow is cast from box and dome together, so the dome is shaded like the cabinet.
    juce::Path silhouette (box);
    silhouette.addPath (driver);
    juce::DropShadow (juce::Colours::black.withAlpha (0.5f), 3, {0, 1}).drawForPath (g, silhouette);
    fillWithOutline (g, box, top, bottom, size * 0.025f);
    // A strip 0.08 unit high along the cabinet's foot, inset 0.02 unit at each side and 0.015 unit
    // from the bottom, so the outline around it stays visible.
    const auto baffle = cabinet.withTop (cabinet.getBottom() - unit * 0.08f)
                            .reduced (unit * 0.02f, 0.0f)
                            .withTrimmedBottom (unit * 0.015f);
    g.setColour (bottom.darker (0.5f));
    g.fillRect (baffle);
    // Drawn after the baffle so the dome lies over the strip.
    fillWithOutline (g, driver, bottom.darker (0.2f), bottom.darker (0.6f), size * 0.022f);

    // Two arcs at 0.2 and 0.3 unit, the farther one fainter. Each spans 0.78 pi to 1.22 pi, about
    // 40 degrees either side of straight down, and is 0.8 as tall as wide.
    for (const auto& [radius, alpha] : {std::pair{0.2f, 0.8f}, std::pair{0.3f, 0.45f}})
    {
        juce::Path wave;
        const auto r = unit * radius;
        wave.addCentredArc (cabinet.getCentreX(), cabinet.getBottom(), r, r * 0.8f, 0.0f, pi * 0.78f, pi * 1.22f, true);
        // A wide dark stroke under a half-width stroke in the cabinet's top colour gives each arc
        // its own outline.
        g.setColour (outlineColour.withAlpha (alpha));
        g.strokePath (wave,
                      juce::PathStrokeType (size * 0.03f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (top.withAlpha (alpha));
        g.strokePath (
            wave, juce::PathStrokeType (size * 0.015f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // The middle level has no chevron; only upper and lower show which way they sit.
    if (level != SpeakerLevel::middle)
    {
        // Dark on the light upper cabinet and light on the dark lower one, so the chevron
        // contrasts with its fill.
        g.setColour (level == SpeakerLevel::upper ? outlineColour : juce::Colour (0xffe6e8eb));
        g.strokePath (
            chevron (cabinet.getCentre().translated (0.0f, -unit * 0.03f), unit * 0.08f, level == SpeakerLevel::upper),
            juce::PathStrokeType (size * 0.035f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    return picture;
}

void TopViewPainter::drawHeadphones (juce::Graphics& g, juce::Rectangle<float> square)
{
    // Every measure comes from the width, so the area must be square for the proportions to hold.
    const auto s = square.getWidth();
    const auto centre = square.getCentre();

    // The band: an arc over the head from one cup to the other.
    juce::Path band;
    const auto bandRadius = s * 0.34f;
    // The arc runs 0.42 pi either side of 12 o'clock, about 76 degrees, ending near the cups at
    // 0.335 s out. Its centre sits 0.04 s low, and it is 5% taller than wide.
    band.addCentredArc (
        centre.x, centre.y + s * 0.04f, bandRadius, bandRadius * 1.05f, 0.0f, -pi * 0.42f, pi * 0.42f, true);
    g.setColour (outlineColour);
    // The dark 0.095 stroke under the 0.06 light one leaves a border of 0.0175 s on each side of
    // the band.
    g.strokePath (band, juce::PathStrokeType (s * 0.095f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (juce::Colour (0xffc3c8ce));
    g.strokePath (band, juce::PathStrokeType (s * 0.06f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // side -1 builds the left cup and +1 the right, each 0.335 s from the centre and 0.17 s below
    // it.
    for (const auto side : {-1.0f, 1.0f})
    {
        const auto cup = juce::Rectangle<float> (s * 0.17f, s * 0.36f)
                             .withCentre ({centre.x + side * s * 0.335f, centre.y + s * 0.17f});
        juce::Path shell;
        shell.addRoundedRectangle (cup, s * 0.07f);
        fillWithOutline (g, shell, juce::Colour (0xffdfe2e6), juce::Colour (0xff8f959d), s * 0.022f);

        // The cushion on the inner side.
        const auto cushion = cup.withWidth (s * 0.06f)
                                 .withX (side < 0.0f ? cup.getRight() - s * 0.02f : cup.getX() - s * 0.04f)
                                 .reduced (0.0f, s * 0.03f);
        juce::Path pad;
        pad.addRoundedRectangle (cushion, s * 0.03f);
        fillWithOutline (g, pad, juce::Colour (0xff5c626b), juce::Colour (0xff3a3f46), s * 0.018f);
    }
}

juce::Image TopViewPainter::paintHeadphone (int width, int height)
{
    auto picture = newPicture (width, height);
    juce::Graphics g (picture);
    const auto size = static_cast<float> (std::min (width, height));
    // Inset by 0.04 of the size on each side, so the shadow has room. At 100 x 120 the square is
    // 100 centred, then 92.
    const auto square = juce::Rectangle<float> (size, size)
                            .withCentre (picture.getBounds().toFloat().getCentre())
                            .reduced (size * 0.04f);

    // The shadow follows the whole drawing: draw it once into a layer, then shade under it.
    auto layer = newPicture (width, height);
    {
        juce::Graphics lg (layer);
        drawHeadphones (lg, square);
    }
    // The shadow follows the layer's alpha, so it traces band, cups and cushions together. The
    // layer is the picture's size, so it is drawn back at 0, 0.
    juce::DropShadow (juce::Colours::black.withAlpha (0.55f), 5, {0, 2}).drawForImage (g, layer);
    g.drawImageAt (layer, 0, 0);
    return picture;
}

juce::Image TopViewPainter::paintAmbisonicImage (int width, int height)
{
    auto picture = newPicture (width, height);
    juce::Graphics g (picture);
    const auto size = static_cast<float> (std::min (width, height));
    const auto centre = picture.getBounds().toFloat().getCentre();
    const auto radius = size * 0.45f;
    const auto colour = accent::soundField;

    // The sound field: a soft disc, rings and the directions every 30 degrees.
    juce::ColourGradient glow (
        colour.withAlpha (0.32f), centre.x, centre.y, colour.withAlpha (0.06f), centre.x + radius, centre.y, true);
    // A radial gradient from 0.32 alpha at the centre to 0.06 at the rim, so the field fades
    // outwards.
    g.setGradientFill (glow);
    g.fillEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));

    g.setColour (colour.withAlpha (0.35f));
    for (const auto fraction : {0.33f, 0.66f})
        g.drawEllipse (juce::Rectangle<float> (radius * 2.0f * fraction, radius * 2.0f * fraction).withCentre (centre),
                       size * 0.004f);
    // getPointOnCircumference counts angles clockwise from 12 o'clock, so i = 0 points up.
    // Multiples of 3 (0, 90, 180 and 270 degrees) get the thicker rim ticks.
    for (int i = 0; i < 12; ++i)
    {
        const auto angle = 2.0f * pi * static_cast<float> (i) / 12.0f;
        g.setColour (colour.withAlpha (0.3f));
        g.drawLine ({centre.getPointOnCircumference (radius * 0.12f, angle),
                     centre.getPointOnCircumference (radius * 0.97f, angle)},
                    size * 0.003f);
        g.setColour (colour.withAlpha (0.9f));
        g.drawLine (
            {centre.getPointOnCircumference (radius * 0.9f, angle), centre.getPointOnCircumference (radius, angle)},
            size * (i % 3 == 0 ? 0.012f : 0.007f));
    }
    g.setColour (colour.withAlpha (0.9f));
    g.drawEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre), size * 0.008f);

    // A cardioid lobe towards the front, so that the picture's turn shows.
    juce::Path lobe;
    constexpr int points = 180;
    for (int i = 0; i <= points; ++i)
    {
        const auto angle = 2.0f * pi * static_cast<float> (i) / points;
        // A cardioid: at angle 0 r is 0.8 of the radius, at pi it is 0, so the lobe points up
        // towards the front arrow.
        const auto r = radius * 0.8f * (0.5f + 0.5f * std::cos (angle));
        const auto point = centre.getPointOnCircumference (r, angle);
        if (i == 0)
            lobe.startNewSubPath (point);
        else
            lobe.lineTo (point);
    }
    // The last point at 2 pi meets the first, and closing joins them for the fill.
    lobe.closeSubPath();
    g.setColour (colour.withAlpha (0.3f));
    g.fillPath (lobe);
    g.setColour (colour.withAlpha (0.95f));
    g.strokePath (lobe, juce::PathStrokeType (size * 0.008f, juce::PathStrokeType::curved));

    // The front arrow, on the rim.
    juce::Path arrow;
    // The base lies 0.005 of the size inside the rim and the tip 0.045 beyond it, with a base 0.07
    // wide.
    arrow.addTriangle (centre.x - size * 0.035f,
                       centre.y - radius + size * 0.005f,
                       centre.x + size * 0.035f,
                       centre.y - radius + size * 0.005f,
                       centre.x,
                       centre.y - radius - size * 0.045f);
    g.setColour (juce::Colour (0xffe8f6f5));
    g.fillPath (arrow);

    g.setColour (colour);
    g.fillEllipse (juce::Rectangle<float> (size * 0.03f, size * 0.03f).withCentre (centre));
    return picture;
}

juce::Image TopViewPainter::paintPanHandle (int width, int height)
{
    auto picture = newPicture (width, height);
    juce::Graphics g (picture);
    const auto size = static_cast<float> (std::min (width, height));
    const auto centre = picture.getBounds().toFloat().getCentre();

    // Shown at a few dozen pixels, so every stroke is broad.
    const auto ring = juce::Rectangle<float> (size * 0.84f, size * 0.84f).withCentre (centre);
    juce::Path disc;
    disc.addEllipse (ring);
    g.setColour (juce::Colours::black.withAlpha (0.3f));
    g.fillPath (disc);
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.drawEllipse (ring, size * 0.09f);
    g.setColour (juce::Colour (0xfff2f4f6));
    g.drawEllipse (ring, size * 0.05f);

    g.setColour (juce::Colour (0xfff2f4f6).withAlpha (0.85f));
    // Four ticks at 0, 90, 180 and 270 degrees, from 0.2 to 0.34 of the size, clear of the ring at
    // 0.42 and of the dot.
    for (int i = 0; i < 4; ++i)
    {
        const auto angle = pi * 0.5f * static_cast<float> (i);
        g.drawLine (
            {centre.getPointOnCircumference (size * 0.2f, angle), centre.getPointOnCircumference (size * 0.34f, angle)},
            size * 0.045f);
    }

    const auto dot = juce::Rectangle<float> (size * 0.17f, size * 0.17f).withCentre (centre);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // The dark disc is 0.025 larger on each side than the dot, so a shadowed rim frames the pink
    // centre.
    g.fillEllipse (dot.expanded (size * 0.025f));
    g.setColour (accent::pink);
    g.fillEllipse (dot);
    return picture;
}

} // namespace zozavodi::pictures
