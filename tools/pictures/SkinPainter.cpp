/*
 * Paints the plugin editor's skin and four standalone pictures: the about background, the modal
 * panel, the product logo and the help icon. paintSkin builds a SkinLayout for the chosen mode and
 * theme, scales the graphics context from editor units to the requested pixel size, fills the
 * window gradient, and then paints the main panel and, in the advanced layout only, the rotation
 * and scale panel and the advanced side panel. The panel painters look up named rectangles in the
 * layout and draw cards, wells, knob bodies, switches and captions under the spots where the
 * editor's native views will sit. Drawing order matters throughout, because each step paints over
 * the ones before it. The standalone pictures use fixed colours and the accent palette and do not
 * read the layout.
 */
#include "SkinPainter.h"

#include "Drawing.h"
#include "SkinLayout.h"

#include <cmath>

namespace zozavodi::pictures
{

namespace
{
    // The editor's size in each layout; the skins are drawn in these units and scaled to their
    // pixel size, as the editor stretches them back.
    constexpr float normalWidth = 1030.0f, normalHeight = 658.0f;
    constexpr float advancedWidth = 1407.0f, advancedHeight = 853.0f;

    // Each caption call passes this value twice: once as the height of the caption box and once as
    // the text size.
    constexpr float captionHeight = 6.2f;
    constexpr float pi = juce::MathConstants<float>::pi;

    // The path and point calls take radians, so angles written in degrees pass through here first;
    // 180 gives pi and 40 gives about 0.698.
    float degrees (float angle)
    {
        return angle * pi / 180.0f;
    }

    // A raised panel, drawn in four steps: a drop shadow (darker in the dark theme), a vertical
    // gradient from panelTop to panelBottom, a top highlight and a thin outer edge. The edge is
    // drawn last so that it sits on top of everything else.
    void drawCard (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> card)
    {
        constexpr float corner = 10.0f;
        juce::Path outline;
        outline.addRoundedRectangle (card, corner);
        juce::DropShadow (juce::Colours::black.withAlpha (theme.dark ? 0.55f : 0.22f), 10, {0, 2})
            .drawForPath (g, outline);

        g.setGradientFill (
            juce::ColourGradient (theme.panelTop, 0.0f, card.getY(), theme.panelBottom, 0.0f, card.getBottom(), false));
        g.fillPath (outline);

        // A light edge along the top, as if lit from above.
        g.saveState();
        // The clip keeps the shifted highlight inside the card. Moved down 0.8 and shrunk by 0.5,
        // its top stroke runs just under the card's top edge, while its bottom stroke lies about
        // 0.3 below the card and falls mostly outside the clip.
        g.reduceClipRegion (outline);
        g.setColour (theme.panelHighlight.withAlpha (theme.dark ? 0.35f : 0.9f));
        g.drawRoundedRectangle (card.translated (0.0f, 0.8f).reduced (0.5f), corner, 1.0f);
        // Restoring the state drops the clip, so the outer edge that follows is drawn around the
        // whole outline.
        g.restoreState();

        g.setColour (theme.panelEdge);
        g.drawRoundedRectangle (card, corner, 0.8f);
    }

    void drawDivider (juce::Graphics& g, const Theme& theme, juce::Point<float> from, juce::Point<float> to)
    {
        // The line counts as vertical when it spans more in y than in x. The lighter twin line is
        // then shifted 0.8 to the right; otherwise it is shifted 0.8 down. Either way it lies one
        // stroke width beside the dark line.
        const auto vertical = std::abs (to.x - from.x) < std::abs (to.y - from.y);
        const juce::Point<float> step = vertical ? juce::Point<float> (0.8f, 0.0f) : juce::Point<float> (0.0f, 0.8f);
        g.setColour (theme.divider);
        g.drawLine ({from, to}, 0.8f);
        g.setColour (theme.panelHighlight.withAlpha (theme.dark ? 0.12f : 0.8f));
        g.drawLine ({from + step, to + step}, 0.8f);
    }

    // A recess for a display: dark, with a shaded upper edge and a lit lower edge.
    void drawWell (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> area, float corner)
    {
        // Three layers. First, the highlight is moved 0.8 down and grown by 0.4, so it peeks out
        // below the bottom edge as the lit rim. Next, the edge colour fills the area. Last, the
        // inner fill, shrunk by 0.7, leaves a 0.7-wide edge ring and shades from a darker colour
        // at the top to the plain well colour 4 units down.
        g.setColour (theme.wellHighlight.withAlpha (theme.dark ? 0.5f : 0.9f));
        g.fillRoundedRectangle (area.translated (0.0f, 0.8f).expanded (0.4f), corner);
        g.setColour (theme.wellEdge);
        g.fillRoundedRectangle (area, corner);
        g.setGradientFill (juce::ColourGradient (
            theme.well.darker (0.3f), 0.0f, area.getY(), theme.well, 0.0f, area.getY() + 4.0f, false));
        g.fillRoundedRectangle (area.reduced (0.7f), corner - 0.5f);
    }

    void drawSelectorWell (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> area)
    {
        drawWell (g, theme, area, 4.0f);
        // The selector draws no arrow of its own.
        const auto centre = juce::Point<float> (area.getRight() - 7.0f, area.getCentreY());
        juce::Path chevron;
        chevron.startNewSubPath (centre.translated (-2.6f, -1.3f));
        chevron.lineTo (centre.translated (0.0f, 1.5f));
        chevron.lineTo (centre.translated (2.6f, -1.3f));
        g.setColour (theme.caption);
        g.strokePath (chevron,
                      juce::PathStrokeType (0.9f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    void drawMeterWell (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> meter)
    {
        // The recess is grown 2.5 on every side, so the meter view sits inside it. The ticks end
        // 5.5 left of the meter, which is 3 beyond the recess's left edge.
        drawWell (g, theme, meter.expanded (2.5f), 3.0f);

        // Evenly spaced ticks on the left, longer ones at the ends and the middle.
        constexpr int ticks = 12;
        g.setColour (theme.caption.withAlpha (0.8f));
        // The loop runs i from 0 to 12 inclusive, giving 13 ticks so that both ends get one. The
        // test i % 6 == 0 picks 0, 6 and 12 (top, middle and bottom) for the 5-long ticks.
        for (int i = 0; i <= ticks; ++i)
        {
            const auto y = meter.getY() + meter.getHeight() * static_cast<float> (i) / ticks;
            const auto length = (i % 6 == 0) ? 5.0f : 2.8f;
            g.drawLine (meter.getX() - 5.5f - length, y, meter.getX() - 5.5f, y, 0.7f);
        }
    }

    // Places a 120-wide caption box centred on the rectangle's centre x, with its bottom edge gap
    // units above the rectangle's top.
    void drawCaptionAbove (
        juce::Graphics& g, const Theme& theme, const juce::String& text, juce::Rectangle<float> below, float gap = 5.0f)
    {
        drawCaption (g,
                     text,
                     juce::Rectangle<float> (
                         below.getCentreX() - 60.0f, below.getY() - gap - captionHeight, 120.0f, captionHeight),
                     theme.caption,
                     captionHeight);
    }

    // The mirror of drawCaptionAbove: the caption box's top edge sits gap units below the
    // rectangle's bottom.
    void drawCaptionBelow (
        juce::Graphics& g, const Theme& theme, const juce::String& text, juce::Rectangle<float> above, float gap = 5.0f)
    {
        drawCaption (
            g,
            text,
            juce::Rectangle<float> (above.getCentreX() - 60.0f, above.getBottom() + gap, 120.0f, captionHeight),
            theme.caption,
            captionHeight);
    }

    // The knob's body under its indicator: a track ring (the value's arc where the range is not a
    // full turn) and a dark cap. The indicator's mark runs from 0.27 to 0.44 of the diameter.
    juce::Rectangle<float> drawKnobBody (
        juce::Graphics& g, const Theme& theme, juce::Rectangle<float> view, float startDegrees, float endDegrees)
    {
        // The body uses the view's shorter side. A view that is not square therefore gets a square
        // body centred in it, and that square is returned so callers can place captions under the
        // body itself rather than the view.
        const auto diameter = std::min (view.getWidth(), view.getHeight());
        const auto centre = view.getCentre();
        const auto square = juce::Rectangle<float> (diameter, diameter).withCentre (centre);

        // For a 40-unit body, the track radius is 18.8 and the stroke is 1.8 wide, so the ring's
        // outer edge reaches 19.7, just inside the square's half-width of 20.
        const auto trackRadius = diameter * 0.47f;
        juce::Path ring;
        ring.addCentredArc (centre.x, centre.y, trackRadius, trackRadius, 0.0f, 0.0f, 2.0f * pi, true);
        g.setColour (theme.knobTrack);
        g.strokePath (ring, juce::PathStrokeType (diameter * 0.045f));

        // Adding 720 keeps fmod's argument positive. Azimuth, yaw, pitch and roll (-180 to 180)
        // give 1080 mod 360 = 0, a full turn. Elevation's 90 to 90 gives 720 mod 360 = 0, also a
        // full turn. Radius (-150 to 150) leaves 300 and the scale knobs (-135 to 135) leave 270;
        // both take the arc branch.
        const auto fullTurn = std::fmod (endDegrees - startDegrees + 720.0f, 360.0f) < 0.01f;
        g.setColour (theme.caption.withAlpha (0.75f));
        if (fullTurn)
        {
            // Angles are measured clockwise from twelve o'clock, the convention
            // getPointOnCircumference uses. The test i % 3 == 0 enlarges the dots at 12, 3, 6 and
            // 9 o'clock.
            for (int i = 0; i < 12; ++i)
            {
                const auto angle = 2.0f * pi * static_cast<float> (i) / 12.0f;
                const auto dot = centre.getPointOnCircumference (trackRadius, angle);
                const auto size = diameter * (i % 3 == 0 ? 0.034f : 0.022f);
                g.fillEllipse (juce::Rectangle<float> (size, size).withCentre (dot));
            }
        }
        else
        {
            juce::Path arc;
            // Uses the same clockwise-from-top angles as the dots. A thin arc runs along the track
            // from the start angle to the end angle, and each end gets a radial tick 0.06 of the
            // diameter long, laid across the track.
            arc.addCentredArc (
                centre.x, centre.y, trackRadius, trackRadius, 0.0f, degrees (startDegrees), degrees (endDegrees), true);
            g.strokePath (
                arc,
                juce::PathStrokeType (diameter * 0.012f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            for (const auto angle : {startDegrees, endDegrees})
            {
                const auto inner = centre.getPointOnCircumference (trackRadius - diameter * 0.03f, degrees (angle));
                const auto outer = centre.getPointOnCircumference (trackRadius + diameter * 0.03f, degrees (angle));
                g.drawLine ({inner, outer}, diameter * 0.014f);
            }
        }

        // The cap is shrunk by 0.1 of the diameter on each side, so its radius is 0.4 of the
        // diameter and the indicator's mark (0.27 to 0.44) starts on it. A 40-unit body gets a
        // 32-unit cap.
        const auto cap = square.reduced (diameter * 0.1f);
        juce::Path capOutline;
        capOutline.addEllipse (cap);
        juce::DropShadow (juce::Colours::black.withAlpha (0.6f),
                          juce::roundToInt (diameter * 0.06f),
                          {0, juce::roundToInt (diameter * 0.02f)})
            .drawForPath (g, capOutline);
        g.setGradientFill (juce::ColourGradient (
            theme.knobCapTop, centre.x, cap.getY(), theme.knobCapBottom, centre.x, cap.getBottom(), false));
        g.fillEllipse (cap);
        // A white sheen that fades to clear at the cap's middle, stroked as a thin ring just
        // inside the cap. A dark outline is then drawn on the cap's own edge.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.16f),
                                                 centre.x,
                                                 cap.getY(),
                                                 juce::Colours::white.withAlpha (0.0f),
                                                 centre.x,
                                                 cap.getCentreY(),
                                                 false));
        g.drawEllipse (cap.reduced (diameter * 0.006f), diameter * 0.012f);
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.drawEllipse (cap, diameter * 0.008f);
        return square;
    }

    // A pill-shaped switch, its knob at the left (off) or at the right (on).
    juce::Rectangle<float>
    drawSwitch (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> area, bool on, juce::Colour onColour)
    {
        // The track is 0.72 of the area's height and at most 2.1 heights wide. Worked example: a
        // 40 × 20 area gives a 40 × 14.4 track with end radius 7.2.
        const auto track =
            area.withSizeKeepingCentre (std::min (area.getWidth(), area.getHeight() * 2.1f), area.getHeight() * 0.72f);
        const auto radius = track.getHeight() * 0.5f;
        drawWell (g, theme, track, radius);
        if (on)
        {
            g.setGradientFill (juce::ColourGradient (onColour.brighter (0.15f),
                                                     0.0f,
                                                     track.getY(),
                                                     onColour.darker (0.35f),
                                                     0.0f,
                                                     track.getBottom(),
                                                     false));
            g.fillRoundedRectangle (track.reduced (1.2f), radius - 1.2f);
        }

        // The knob is 3 smaller than the track's height. Its centre sits one end radius in from
        // the track's left or right end, so it is concentric with that rounded end; in the 40 × 20
        // example it is 11.4 across.
        const auto knobSize = track.getHeight() - 3.0f;
        const auto knob =
            juce::Rectangle<float> (knobSize, knobSize)
                .withCentre ({on ? track.getRight() - radius : track.getX() + radius, track.getCentreY()});
        juce::Path knobOutline;
        knobOutline.addEllipse (knob);
        juce::DropShadow (juce::Colours::black.withAlpha (0.5f), 3, {0, 1}).drawForPath (g, knobOutline);
        g.setGradientFill (juce::ColourGradient (
            juce::Colour (0xfff4f5f7), 0.0f, knob.getY(), juce::Colour (0xffb9bec6), 0.0f, knob.getBottom(), false));
        g.fillEllipse (knob);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.drawEllipse (knob, 0.6f);
        return knob;
    }

    // A disc of radius 0.16 of the knob's width, with eight rays at 45-degree steps. Each ray runs
    // from 1.55 to 2.2 times that radius, stroked 0.45 of it wide.
    void drawSun (juce::Graphics& g, juce::Rectangle<float> knob, juce::Colour colour)
    {
        const auto centre = knob.getCentre();
        const auto r = knob.getWidth() * 0.16f;
        g.setColour (colour);
        g.fillEllipse (juce::Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (centre));
        for (int i = 0; i < 8; ++i)
        {
            const auto angle = 2.0f * pi * static_cast<float> (i) / 8.0f;
            g.drawLine (
                {centre.getPointOnCircumference (r * 1.55f, angle), centre.getPointOnCircumference (r * 2.2f, angle)},
                r * 0.45f);
        }
    }

    void drawMoon (juce::Graphics& g, juce::Rectangle<float> knob, juce::Colour colour)
    {
        const auto disc = knob.reduced (knob.getWidth() * 0.24f);
        juce::Path moon;
        moon.addEllipse (disc);
        juce::Path bite;
        bite.addEllipse (disc.translated (disc.getWidth() * 0.38f, -disc.getHeight() * 0.22f));
        // Even-odd winding makes the overlap of the disc and the bite count twice and drop out, so
        // the clip becomes a crescent. Filling the whole disc through that clip paints only the
        // crescent.
        moon.setUsingNonZeroWinding (false);
        moon.addPath (bite);
        g.saveState();
        g.reduceClipRegion (juce::Path (moon));
        g.setColour (colour);
        juce::Path full;
        full.addEllipse (disc);
        g.fillPath (full);
        g.restoreState();
    }

    // The top view's floor: the room from above, x to the right and the front up; grid lines every
    // unit of the room's -3 to 3, rings at 1, 2 and 3 units, and the listener at the centre.
    void drawTopViewFloor (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> area)
    {
        // The recess is grown 3 around the floor in the dark theme and 1.5 in the light one. The
        // rounded clip keeps the grid, rings and axes from spilling past its corners.
        drawWell (g, theme, area.expanded (theme.dark ? 3.0f : 1.5f), 6.5f);
        juce::Path clip;
        clip.addRoundedRectangle (area, 5.0f);
        g.saveState();
        g.reduceClipRegion (clip);

        g.setColour (theme.floor);
        g.fillRect (area);
        // A sixth of the width spans the room's -3 to 3, and the loop draws only the five inner
        // lines each way. Both directions step by this same width-based unit. For a 240-wide area,
        // the unit is 40 and the rings have radii 40, 80 and 120; the outermost ring touches the
        // left and right edges.
        const auto unit = area.getWidth() / 6.0f;
        const auto centre = area.getCentre();

        g.setColour (theme.floorGrid);
        for (int i = 1; i < 6; ++i)
        {
            const auto offset = unit * static_cast<float> (i);
            g.drawLine (area.getX() + offset, area.getY(), area.getX() + offset, area.getBottom(), 0.6f);
            g.drawLine (area.getX(), area.getY() + offset, area.getRight(), area.getY() + offset, 0.6f);
        }

        g.setColour (theme.floorRing);
        for (int ring = 1; ring <= 3; ++ring)
        {
            const auto radius = unit * static_cast<float> (ring);
            g.drawEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre),
                           ring == 3 ? 0.9f : 0.7f);
        }

        // Diagonals and axes through the listener.
        g.setColour (theme.floorAxis.withAlpha (0.45f));
        const float dashes[]{2.0f, 3.0f};
        // The diagonals are dashed 2 on and 3 off, and faded so the solid axes stand out over
        // them.
        g.drawDashedLine ({area.getTopLeft(), area.getBottomRight()}, dashes, 2, 0.5f);
        g.drawDashedLine ({area.getTopRight(), area.getBottomLeft()}, dashes, 2, 0.5f);
        g.setColour (theme.floorAxis);
        g.drawLine (centre.x, area.getY(), centre.x, area.getBottom(), 0.7f);
        g.drawLine (area.getX(), centre.y, area.getRight(), centre.y, 0.7f);

        // The front: a small triangle at the top edge.
        juce::Path front;
        // The triangle is 10 wide. Its base lies 9 below the top edge and its apex 3 below it, so
        // it points towards the front.
        front.addTriangle (
            centre.x - 5.0f, area.getY() + 9.0f, centre.x + 5.0f, area.getY() + 9.0f, centre.x, area.getY() + 3.0f);
        g.setColour (theme.floorAxis);
        g.fillPath (front);

        // The listener's head from above, facing the front.
        const auto head = juce::Rectangle<float> (unit * 0.36f, unit * 0.42f).withCentre (centre);
        g.setColour (theme.listener);
        g.fillEllipse (head.getX() - unit * 0.06f, centre.y - unit * 0.08f, unit * 0.1f, unit * 0.16f);
        g.fillEllipse (head.getRight() - unit * 0.04f, centre.y - unit * 0.08f, unit * 0.1f, unit * 0.16f);
        juce::Path nose;
        nose.addTriangle (centre.x - unit * 0.06f,
                          head.getY() + unit * 0.04f,
                          centre.x + unit * 0.06f,
                          head.getY() + unit * 0.04f,
                          centre.x,
                          head.getY() - unit * 0.07f);
        g.fillPath (nose);
        g.setGradientFill (juce::ColourGradient (theme.listener.brighter (0.25f),
                                                 centre.x,
                                                 head.getY(),
                                                 theme.listener.darker (0.2f),
                                                 centre.x,
                                                 head.getBottom(),
                                                 false));
        g.fillEllipse (head);

        // Removes the floor clip before the caller draws anything else.
        g.restoreState();
    }

    void drawLinkage (juce::Graphics& g, const Theme& theme, juce::Point<float> from, juce::Point<float> to)
    {
        g.setColour (theme.caption.withAlpha (0.55f));
        g.drawLine ({from, to}, 1.0f);
    }

    void
    paintMainPanel (juce::Graphics& g, const Theme& theme, const SkinLayout& layout, bool advanced, float cardBottom)
    {
        const auto top = layout["TopRow"];
        // The card is inset 8 from the top left and is 16 narrower than TopRow's width. It runs
        // down to the cardBottom the caller passes in.
        drawCard (g, theme, {8.0f, 8.0f, top.getWidth() - 16.0f, cardBottom - 8.0f});

        // The dividers at 15% and 85% of TopRow's width split the row into the input strip, the
        // middle and the output strip. A horizontal divider 4 below the row separates it from the
        // bottom row.
        const auto inputRight = top.getX() + top.getWidth() * 0.15f;
        const auto outputLeft = top.getX() + top.getWidth() * 0.85f;
        drawDivider (g, theme, {inputRight, 22.0f}, {inputRight, top.getBottom() - 8.0f});
        drawDivider (g, theme, {outputLeft, 22.0f}, {outputLeft, top.getBottom() - 8.0f});
        drawDivider (g, theme, {22.0f, top.getBottom() + 4.0f}, {top.getRight() - 22.0f, top.getBottom() + 4.0f});

        // Input strip.
        const auto inputMeter = layout["InputLevelMeterView"];
        // Centred at half of inputRight, midway between x 0 and the input divider, and 36 below
        // the top.
        drawCaption (
            g, "Input", {inputRight * 0.5f - 60.0f, 36.0f, 120.0f, captionHeight}, theme.captionStrong, captionHeight);
        drawMeterWell (g, theme, inputMeter);
        drawSelectorWell (g, theme, layout["InputChannelConfigSelect"]);

        // The two views of the room.
        drawTopViewFloor (g, theme, layout["LeftPanAreaView"]);
        const auto scene = layout["RightPanAreaView"];
        drawWell (g, theme, scene.expanded (3.0f), 7.0f);

        // The product logo sits on a dark plate, so one picture serves both skins.
        const auto logo = layout["ProductLogo"];
        // The plate is shrunk by 3 at the top and the bottom. It is more opaque in the light
        // theme, so the logo lies on a dark ground in both skins.
        g.setColour (theme.well.withAlpha (theme.dark ? 0.55f : 0.92f));
        g.fillRoundedRectangle (logo.reduced (0.0f, 3.0f), 6.0f);

        // Output strip: gain fader, meter, the gain's value and the output selector.
        const auto outputCentre = (outputLeft + top.getRight()) * 0.5f;
        drawCaption (
            g, "Output", {outputCentre - 60.0f, 36.0f, 120.0f, captionHeight}, theme.captionStrong, captionHeight);
        const auto slider = layout["MasterGainSliderView"];
        // The groove is 0.87 of the slider's height and centred at 0.51 of it, so it runs from
        // 0.075 to 0.945 of the slider's height. The ticks that follow mark its full length.
        const auto groove =
            juce::Rectangle<float> (5.0f, slider.getHeight() * 0.87f)
                .withCentre ({slider.getCentreX(), slider.getY() + slider.getHeight() * (0.075f + 0.435f)});
        drawCaptionAbove (g, theme, "Gain", slider, 9.0f);
        drawWell (g, theme, groove, 2.5f);
        g.setColour (theme.caption.withAlpha (0.8f));
        // Eleven ticks, one at each tenth. The test i % 5 == 0 makes the ones at the ends and the
        // middle longer.
        for (int i = 0; i <= 10; ++i)
        {
            const auto y = groove.getY() + groove.getHeight() * static_cast<float> (i) / 10.0f;
            const auto length = (i % 5 == 0) ? 4.5f : 2.5f;
            g.drawLine (groove.getX() - 3.5f - length, y, groove.getX() - 3.5f, y, 0.7f);
        }
        const auto outputMeter = layout["OutputLevelMeterView"];
        // Uses the meter's centre x but the slider's top, so the "Level" and "Gain" captions sit
        // on one line.
        drawCaptionAbove (g, theme, "Level", outputMeter.withY (slider.getY()), 9.0f);
        drawWell (g, theme, outputMeter.expanded (2.5f), 3.0f);
        drawWell (g, theme, layout["MasterGainLabel"], 4.0f);
        drawSelectorWell (g, theme, layout["OutputChannelConfigSelect"]);

        // Bottom row: the spherical position, the Cartesian position and the mode switch.
        for (const auto& [name, caption, start, end] :
             {std::tuple<const char*, const char*, float, float>{"AzimuthKnob", "Azimuth", -180.0f, 180.0f},
              {"ElevationKnob", "Elevation", 90.0f, 90.0f},
              {"RadiusKnob", "Radius", -150.0f, 150.0f}})
            drawCaptionBelow (g, theme, caption, drawKnobBody (g, theme, layout[name], start, end), 4.0f);

        for (const auto& [name, caption] :
             {std::pair<const char*, const char*>{"XLabel", "X"}, {"YLabel", "Y"}, {"ZLabel", "Z"}})
        {
            // Each name is the cell holding a position label, not the label view. The well is
            // shrunk by 2 at the sides and 3 at the top and bottom.
            const auto cell = layout[name];
            drawCaptionAbove (g, theme, caption, cell, 5.0f);
            drawWell (g, theme, cell.reduced (2.0f, 3.0f), 4.0f);
        }

        const auto modeSwitch = layout["AdvancedModeSwitch"];
        drawCaptionAbove (g, theme, "Advanced", modeSwitch, 3.0f);
        // The switch is painted on exactly when the advanced layout is painted, matching the state
        // the picture shows.
        drawSwitch (g, theme, modeSwitch, advanced, accent::cyan);
    }

    void paintRotationScalePanel (
        juce::Graphics& g, const Theme& theme, const SkinLayout& layout, float cardTop, float cardBottom)
    {
        const auto panel = layout["RotationScalePanel"];
        // The card spans from cardTop to cardBottom, inset 8 on the left and 16 narrower than the
        // panel.
        drawCard (g, theme, {8.0f, cardTop, panel.getWidth() - 16.0f, cardBottom - cardTop});

        const auto rotation = layout["RotationContainer"];
        const auto scale = layout["ScaleContainer"];
        const auto darkSwitch = layout["DarkModeSwitch"];
        // Each divider lies midway between the facing edges of two neighbouring boxes, and is
        // inset 14 from the card's top and bottom.
        const auto firstDivider = (rotation.getRight() + scale.getX()) * 0.5f;
        const auto secondDivider = (scale.getRight() + darkSwitch.getX()) * 0.5f;
        drawDivider (g, theme, {firstDivider, cardTop + 14.0f}, {firstDivider, cardBottom - 14.0f});
        drawDivider (g, theme, {secondDivider, cardTop + 14.0f}, {secondDivider, cardBottom - 14.0f});

        drawCaption (g,
                     "Rotation",
                     {rotation.getCentreX() - 60.0f, cardTop + 16.0f, 120.0f, captionHeight},
                     theme.captionStrong,
                     captionHeight);
        // Every rotation knob gets the ±180 range, so each shows the twelve dots of a full turn.
        for (const auto& [name, caption] :
             {std::pair<const char*, const char*>{"YawKnob", "Yaw"}, {"PitchKnob", "Pitch"}, {"RollKnob", "Roll"}})
            drawCaptionBelow (g, theme, caption, drawKnobBody (g, theme, layout[name], -180.0f, 180.0f), 5.0f);

        // The scale knobs stand at the corners of a triangle whose sides carry the link switches.
        const auto widthKnob = layout["WidthKnob"];
        const auto depthKnob = layout["DepthKnob"];
        const auto heightKnob = layout["HeightKnob"];
        // Order matters here. The three lines go first. Then panel-coloured discs, 2 larger than
        // each link switch, break the lines where the switches sit. Finally the knob bodies cover
        // the line ends at the knob centres.
        drawLinkage (g, theme, widthKnob.getCentre(), depthKnob.getCentre());
        drawLinkage (g, theme, widthKnob.getCentre(), heightKnob.getCentre());
        drawLinkage (g, theme, heightKnob.getCentre(), depthKnob.getCentre());
        for (const auto* link : {"DepthWidthLink", "WidthHeightLink", "HeightDepthLink"})
        {
            const auto area = layout[link];
            g.setColour (theme.panelBottom);
            g.fillEllipse (area.expanded (2.0f));
        }
        const auto widthBody = drawKnobBody (g, theme, widthKnob, -135.0f, 135.0f);
        const auto depthBody = drawKnobBody (g, theme, depthKnob, -135.0f, 135.0f);
        const auto heightBody = drawKnobBody (g, theme, heightKnob, -135.0f, 135.0f);
        drawCaptionBelow (g, theme, "Width", widthBody, 4.0f);
        drawCaptionBelow (g, theme, "Depth", depthBody, 4.0f);
        drawCaptionBelow (g, theme, "Height", heightBody, 5.0f);
        // The "Scale" box is 120 wide and ends 10 left of the height knob's body, vertically
        // centred on that body.
        drawCaption (
            g,
            "Scale",
            {heightBody.getX() - 130.0f, heightBody.getCentreY() - captionHeight * 0.5f, 120.0f, captionHeight},
            theme.captionStrong,
            captionHeight);

        drawCaptionAbove (g, theme, "Dark", darkSwitch, 4.0f);
        // The theme switch is shown on in the dark theme. Its knob carries a moon in the dark
        // theme and a sun in the light one.
        const auto knob = drawSwitch (g, theme, darkSwitch, theme.dark, juce::Colour (0xff5b6bd6));
        if (theme.dark)
            drawMoon (g, knob, juce::Colour (0xff3b4486));
        else
            drawSun (g, knob, juce::Colour (0xffe0a526));
    }

    void paintAdvancedSidePanel (juce::Graphics& g, const Theme& theme, const SkinLayout& layout, float cardBottom)
    {
        const auto panel = layout["AdvancedSidePanel"];
        // The card starts at the panel's own x and 8 from the top. It is 8 narrower than the panel
        // and ends at cardBottom.
        const auto card = juce::Rectangle<float> (panel.getX(), 8.0f, panel.getWidth() - 8.0f, cardBottom - 8.0f);
        drawCard (g, theme, card);

        // The transcoding slider is turned by 40 degrees about its centre; its pictures draw the
        // whole slider. The ends are marked with the lowest and the highest order.
        const auto slider = layout["TranscodingQualitySlider"];
        drawCaption (g,
                     "Transcoding",
                     {slider.getCentreX() - 60.0f, 44.0f, 120.0f, captionHeight},
                     theme.captionStrong,
                     captionHeight);
        // Worked example: a slider 464 wide gives a halfLength of 200. The "1" and "7" labels are
        // centred 12 beyond each end along the slider and 11 off to the side.
        const auto halfLength = slider.getWidth() * 0.5f * (432.0f - 32.0f) / 464.0f;
        // Screen y grows downward, so along points up and to the right at 40 degrees. across is
        // (sin 40, cos 40), which points down and to the right, at right angles to the slider.
        const auto along = juce::Point<float> (std::cos (degrees (40.0f)), -std::sin (degrees (40.0f)));
        const auto across = juce::Point<float> (-along.y, along.x);
        const auto lowEnd = slider.getCentre() - along * (halfLength + 12.0f) + across * 11.0f;
        const auto highEnd = slider.getCentre() + along * (halfLength + 12.0f) + across * 11.0f;
        drawCaption (
            g, "1", juce::Rectangle<float> (20.0f, captionHeight).withCentre (lowEnd), theme.caption, captionHeight);
        drawCaption (
            g, "7", juce::Rectangle<float> (20.0f, captionHeight).withCentre (highEnd), theme.caption, captionHeight);

        // The density knob: its view lies in this box.
        const auto densityBox = layout["DensityKnobBox"];
        const auto densityView = layout["DensityKnob"];
        // An empty knob rectangle falls back to the box. operator[] returns an empty rectangle,
        // after its assertion, for a name the layout lacks.
        const auto density = densityView.isEmpty() ? densityBox : densityView;
        drawCaptionBelow (g, theme, "Density", drawKnobBody (g, theme, density, -135.0f, 135.0f), 5.0f);

        // The two attenuation curves, gain above and EQ below, with their link between them.
        const auto gainSelect = layout["DistanceGainAttSelectView"];
        const auto gainPlot = layout["DistanceGainAttPlotView"];
        const auto link = layout["DistanceAttLinkSwitch"];
        const auto eqSelect = layout["DistanceEqGainAttSelectView"];
        const auto eqPlot = layout["DistanceEqGainAttPlotView"];
        drawCaption (g,
                     "Distance gain",
                     {gainSelect.getCentreX() - 80.0f, gainSelect.getY() - 13.0f, 160.0f, captionHeight},
                     theme.captionStrong,
                     captionHeight);
        drawCaption (g,
                     "Distance EQ",
                     {eqSelect.getCentreX() - 80.0f, eqSelect.getY() - 13.0f, 160.0f, captionHeight},
                     theme.captionStrong,
                     captionHeight);

        g.setColour (theme.caption.withAlpha (0.55f));
        // The connector runs from 8 below the gain plot to 2 above the link switch, and from 2
        // below the switch to 18 above the EQ selector. That stop clears the "Distance EQ"
        // caption, which spans from 13 to 6.8 above the selector.
        g.drawLine (link.getCentreX(), gainPlot.getBottom() + 8.0f, link.getCentreX(), link.getY() - 2.0f, 1.0f);
        g.drawLine (link.getCentreX(), link.getBottom() + 2.0f, link.getCentreX(), eqSelect.getY() - 18.0f, 1.0f);

        // Each pair gets a selector well, a plot well grown by 3, and the faint guides drawn over
        // the plot.
        for (const auto& [select, plot] : {std::pair{gainSelect, gainPlot}, std::pair{eqSelect, eqPlot}})
        {
            drawSelectorWell (g, theme, select);
            drawWell (g, theme, plot.expanded (3.0f), 4.0f);
            // Faint guides: quarters of distance and of level.
            g.setColour (theme.floorGrid.withAlpha (theme.dark ? 0.9f : 0.25f));
            // i from 1 to 3 gives three lines each way at the quarters; the plot's edges are left
            // to the well. The guides are stronger in the dark theme.
            for (int i = 1; i < 4; ++i)
            {
                const auto x = plot.getX() + plot.getWidth() * static_cast<float> (i) / 4.0f;
                const auto y = plot.getY() + plot.getHeight() * static_cast<float> (i) / 4.0f;
                g.drawLine (x, plot.getY(), x, plot.getBottom(), 0.5f);
                g.drawLine (plot.getX(), y, plot.getRight(), y, 0.5f);
            }
        }
    }
} // namespace

juce::Image SkinPainter::paintSkin (const Theme& theme, bool advanced, int width, int height)
{
    // The layout is computed for the same editor units the picture is drawn in, so its rectangles
    // are used as drawing coordinates without any change.
    const auto editorWidth = advanced ? advancedWidth : normalWidth;
    const auto editorHeight = advanced ? advancedHeight : normalHeight;
    const SkinLayout layout (advanced, theme.dark, editorWidth, editorHeight);

    auto picture = newPicture (width, height);
    juce::Graphics g (picture);
    // Everything after this is drawn in editor units. For example, a 2060 × 1316 normal skin
    // scales by 2 both ways.
    g.addTransform (juce::AffineTransform::scale (static_cast<float> (width) / editorWidth,
                                                  static_cast<float> (height) / editorHeight));

    g.setGradientFill (
        juce::ColourGradient (theme.windowTop, 0.0f, 0.0f, theme.windowBottom, 0.0f, editorHeight, false));
    g.fillRect (0.0f, 0.0f, editorWidth, editorHeight);

    // In the advanced layout the main panel ends where the rotation and scale panel begins; the
    // position knobs reach a little below the main panel's box, so the card boundary sits lower.
    const auto mainBottom = advanced ? 636.0f : editorHeight - 8.0f;
    paintMainPanel (g, theme, layout, advanced, mainBottom);
    if (advanced)
    {
        paintRotationScalePanel (g, theme, layout, mainBottom + 6.0f, editorHeight - 8.0f);
        paintAdvancedSidePanel (g, theme, layout, editorHeight - 8.0f);
    }
    return picture;
}

juce::Image SkinPainter::paintAboutBackground (int width, int height)
{
    auto picture = newPicture (width, height);
    juce::Graphics g (picture);
    const auto area = picture.getBounds().toFloat();

    g.setGradientFill (juce::ColourGradient (
        juce::Colour (0xff22252b), 0.0f, 0.0f, juce::Colour (0xff121417), 0.0f, area.getBottom(), false));
    g.fillRect (area);

    // Faint rings around the lower right corner, the sound spreading from a source.
    const auto centre = area.getBottomRight().translated (-area.getWidth() * 0.18f, -area.getHeight() * 0.16f);
    for (int ring = 1; ring <= 9; ++ring)
    {
        const auto radius = area.getWidth() * 0.09f * static_cast<float> (ring);
        g.setColour (accent::pink.withAlpha (0.06f - 0.005f * static_cast<float> (ring)));
        g.drawEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre), 3.0f);
    }

    g.setColour (accent::pink.withAlpha (0.65f));
    // An accent bar at 8% of the width and 20% of the height, 12% of the width long and 4 tall.
    // The 4-wide border is then drawn along the image's own edge.
    g.fillRect (area.getWidth() * 0.08f, area.getHeight() * 0.2f, area.getWidth() * 0.12f, 4.0f);
    g.setColour (juce::Colour (0xff3a3f47));
    g.drawRect (area, 4.0f);
    return picture;
}

juce::Image SkinPainter::paintModal (int width, int height)
{
    auto picture = newPicture (width, height);
    juce::Graphics g (picture);
    // The 24-unit inset leaves room for the shadow, which has radius 24 and is offset 6 down. A
    // 160-wide accent bar is centred 40 below the panel's top.
    const auto panel = picture.getBounds().toFloat().reduced (24.0f);

    juce::Path outline;
    outline.addRoundedRectangle (panel, 28.0f);
    juce::DropShadow (juce::Colours::black.withAlpha (0.7f), 24, {0, 6}).drawForPath (g, outline);
    g.setGradientFill (juce::ColourGradient (
        juce::Colour (0xff2a2d33), 0.0f, panel.getY(), juce::Colour (0xff1c1f23), 0.0f, panel.getBottom(), false));
    g.fillPath (outline);
    g.setColour (juce::Colour (0xff454a53));
    g.strokePath (outline, juce::PathStrokeType (3.0f));
    g.setColour (accent::pink.withAlpha (0.7f));
    g.fillRoundedRectangle (panel.getCentreX() - 80.0f, panel.getY() + 40.0f, 160.0f, 6.0f, 3.0f);
    return picture;
}

juce::Image SkinPainter::paintProductLogo (int width, int height)
{
    auto picture = newPicture (width, height);
    juce::Graphics g (picture);
    const auto h = static_cast<float> (height);

    // A mark of three rings around a source, then the wordmark.
    const auto markCentre = juce::Point<float> (h * 0.5f, h * 0.5f);
    g.setColour (accent::pink);
    g.fillEllipse (juce::Rectangle<float> (h * 0.22f, h * 0.22f).withCentre (markCentre));
    for (int ring = 1; ring <= 2; ++ring)
    {
        const auto radius = h * (0.16f + 0.14f * static_cast<float> (ring));
        juce::Path arc;
        arc.addCentredArc (markCentre.x, markCentre.y, radius, radius, 0.0f, degrees (35.0f), degrees (145.0f), true);
        arc.addCentredArc (markCentre.x, markCentre.y, radius, radius, 0.0f, degrees (215.0f), degrees (325.0f), true);
        g.setColour (accent::pink.withAlpha (ring == 1 ? 0.85f : 0.5f));
        g.strokePath (arc,
                      juce::PathStrokeType (h * 0.07f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // Both words are outlined with a cap height of half the picture's height. The first word's
    // left bound is moved to 1.2h, clear of the mark's right edge at 0.975h. The second word
    // starts 0.225h after the first word's right bound, and both are moved h/2 down.
    const auto capHeight = h * 0.5f;
    auto first = textOutline ("Dodarir", {}, capHeight, 0.04f);
    auto second = textOutline ("Zuza", {}, capHeight, 0.04f);
    const auto space = capHeight * 0.45f;
    const auto x = h * 1.2f;
    first.applyTransform (juce::AffineTransform::translation (x - first.getBounds().getX(), h * 0.5f));
    second.applyTransform (juce::AffineTransform::translation (
        first.getBounds().getRight() + space - second.getBounds().getX(), h * 0.5f));
    g.setColour (juce::Colour (0xffe6e8eb));
    g.fillPath (first);
    g.setColour (accent::pink);
    g.fillPath (second);
    return picture;
}

juce::Image SkinPainter::paintHelpIcon (int width, int height)
{
    auto picture = newPicture (width, height);
    juce::Graphics g (picture);
    // The disc is inset 2 from the picture's edge. Its 1.5-wide rim is stroked on a circle shrunk
    // by 0.75, so the stroke stays inside the disc.
    const auto disc = picture.getBounds().toFloat().reduced (2.0f);

    g.setGradientFill (juce::ColourGradient (
        juce::Colour (0xff4a5058), 0.0f, disc.getY(), juce::Colour (0xff2c3036), 0.0f, disc.getBottom(), false));
    g.fillEllipse (disc);
    g.setColour (juce::Colour (0xff6d747e));
    g.drawEllipse (disc.reduced (0.75f), 1.5f);

    // The question mark is outlined by the disc's centre at 0.46 of the disc's height. It is
    // filled, then stroked 0.8 wide with the same colour to thicken it.
    const auto mark = textOutline ("?", disc.getCentre(), disc.getHeight() * 0.46f);
    g.setColour (juce::Colour (0xffeef0f2));
    g.fillPath (mark);
    g.strokePath (mark, juce::PathStrokeType (0.8f));
    return picture;
}

} // namespace zozavodi::pictures
