/*
 * Holds a curve path and a fill path in unit coordinates and draws them scaled to the component's
 * current size. The colour depends on whether it plots the shelf or the gain.
 */
#include "ui/DistanceAttPlotComponent.h"

namespace zozavodi
{
DistanceAttPlotComponent::DistanceAttPlotComponent (bool eq)
    : isEq (eq)
{
    // Neither the plot nor any child takes clicks, so presses pass through to whatever lies under
    // it.
    setInterceptsMouseClicks (false, false);
}

void DistanceAttPlotComponent::setPaths (juce::Path curve, juce::Path fill)
{
    curvePath = std::move (curve);
    fillPath = std::move (fill);
    repaint();
}

juce::Colour DistanceAttPlotComponent::getColour() const noexcept
{
    return isEq ? juce::Colour (52, 159, 183) : juce::Colour (210, 156, 156);
}

void DistanceAttPlotComponent::paint (juce::Graphics& g)
{
    // A component with no area has nothing to draw.
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    // The paths stay in unit coordinates, so a later size scales from the same square.
    const auto toView =
        juce::AffineTransform::scale (static_cast<float> (getWidth()), static_cast<float> (getHeight()));
    // Copies are transformed so the stored unit paths never change. A 300 by 150 plot maps the
    // point (0.5, 1) to (150, 150).
    auto curve = curvePath;
    auto fill = fillPath;
    curve.applyTransform (toView);
    fill.applyTransform (toView);

    g.setColour (getColour());
    g.strokePath (curve, juce::PathStrokeType (1.0f));
    // The area is filled after the stroke, in the same colour at 0.2 alpha.
    g.setColour (getColour().withAlpha (0.2f));
    g.fillPath (fill);
}
} // namespace zozavodi
