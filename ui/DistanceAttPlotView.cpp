/*
 * Samples the manager's attenuation at evenly spaced distances to build the plot's curve and fill,
 * and places start and end handles whose drags go to their own manipulators. It listens to the
 * start, end and curve parameters. A change, possibly on another thread, is posted to the message
 * thread through a safe pointer. There the curve is rebuilt and the handles are moved, and handle
 * visibility is refreshed only when the curve parameter changed. The destructor cancels presses
 * before unhooking every listener.
 */
#include "ui/DistanceAttPlotView.h"

#include "core/ApvtsManager.h"
#include "core/AttenuationCurve.h"
#include "core/MessageThreadUpdate.h"
#include "core/ParameterIds.h"

#include <cmath>

namespace zozavodi
{
namespace
{
    // Each helper picks the shelf's parameter when isEq and the gain's otherwise, so one view
    // class serves both plots.
    const char* startIdFor (bool isEq)
    {
        return isEq ? ParameterIds::distanceEqGainAttStart : ParameterIds::distanceGainAttStart;
    }
    const char* endIdFor (bool isEq)
    {
        return isEq ? ParameterIds::distanceEqGainAttEnd : ParameterIds::distanceGainAttEnd;
    }
    const char* curveIdFor (bool isEq)
    {
        return isEq ? ParameterIds::distanceEqGainAttCurve : ParameterIds::distanceGainAttCurve;
    }
} // namespace

// The manipulators and the stored ids come from the same helpers, so each manipulator and its id
// refer to the same parameter.
DistanceAttPlotView::DistanceAttPlotView (ApvtsManager& manager, bool eq)
    : apvtsManager (&manager)
    , plot (eq)
    , startHandle (eq)
    , endHandle (eq)
    , startManipulator (manager, startIdFor (eq))
    , endManipulator (manager, endIdFor (eq))
    , startId (startIdFor (eq))
    , endId (endIdFor (eq))
    , curveId (curveIdFor (eq))
    , isEq (eq)
{
    addAndMakeVisible (plot);
    addAndMakeVisible (startHandle);
    addAndMakeVisible (endHandle);
    startHandle.addMouseListener (&startManipulator, false);
    endHandle.addMouseListener (&endManipulator, false);

    for (const auto* id : {&startId, &endId, &curveId})
        apvtsManager->addParameterListener (*id, this);

    // The curve is built once before any parameter changes, and the handles are placed on the
    // first resize.
    rebuildCurve();
}

DistanceAttPlotView::~DistanceAttPlotView()
{
    startManipulator.cancelPress();
    endManipulator.cancelPress();
    startHandle.removeMouseListener (&startManipulator);
    endHandle.removeMouseListener (&endManipulator);
    for (const auto* id : {&startId, &endId, &curveId})
        apvtsManager->removeParameterListener (*id, this);
}

float DistanceAttPlotView::getMaxDistance() const
{
    // Each attenuation has its own distance mode, so the two plots can span different ranges.
    // Spherical mode gives 3 times the square root of 3, about 5.196.
    const auto mode =
        isEq ? apvtsManager->getEqAttenuationDistanceMode() : apvtsManager->getGainAttenuationDistanceMode();
    // Cubic distances end at the wall; spherical ones at the room's corner.
    return mode == DistanceMode::Cubic ? 3.0f : static_cast<float> (std::sqrt (3.0) * 3.0);
}

double DistanceAttPlotView::getAttenuationAt (float x) const
{
    // x scales to a distance along one axis only. With a maximum of 3, x 0.5 asks for the
    // attenuation at (1.5, 0, 0).
    const Position3D position{static_cast<double> (x * getMaxDistance()), 0.0, 0.0};
    return isEq ? apvtsManager->getEqAttenuationAt (position) : apvtsManager->getGainAttenuationAt (position);
}

void DistanceAttPlotView::rebuildCurve()
{
    // From the top-left to the bottom-right corner whatever the curve, so the path always spans
    // the unit square and scales onto the plot exactly.
    juce::Path curve;
    // Starting at (0, 0) makes the line begin at the top-left even when the attenuation at
    // distance 0 is below 1.
    curve.startNewSubPath (0.0f, 0.0f);
    // 129 points at steps of 1/128 (0.0078125) put the first at x 0 and the last exactly at x 1. y
    // is flipped so that attenuation 1 sits at the top.
    for (int i = 0; i < numCurvePoints; ++i)
    {
        const auto x = static_cast<float> (i) * 0.0078125f;
        curve.lineTo (x, static_cast<float> (1.0 - getAttenuationAt (x)));
    }
    curve.lineTo (1.0f, 1.0f);

    juce::Path fill;
    fill.startNewSubPath (0.0f, 0.0f);
    // The fill repeats the curve, then closes along the right edge and the bottom, shading the
    // region between the curve and the bottom edge.
    fill.addPath (curve);
    fill.lineTo (1.0f, 1.0f);
    fill.lineTo (0.0f, 1.0f);
    fill.closeSubPath();

    plot.setPaths (std::move (curve), std::move (fill));
}

void DistanceAttPlotView::updateHandles()
{
    const auto start = apvtsManager->getValue (startId);
    const auto end = apvtsManager->getValue (endId);
    const auto maxDistance = getMaxDistance();

    // The start handle sits on the top edge at its distance ratio. A start of 1.5 with a maximum
    // of 3 puts it at x 0.5.
    startHandle.setCentreRelative (start / maxDistance, 0.0f);

    const auto endRatio = end / maxDistance;
    // An end at or beyond the right edge is clamped to x 1, where the handle sits on the curve's
    // last point.
    if (endRatio >= 1.0f)
        endHandle.setCentreRelative (1.0f, static_cast<float> (1.0 - getAttenuationAt (1.0f)));
    else
        endHandle.setCentreRelative (endRatio, static_cast<float> (1.0 - getAttenuationAt (endRatio)));
}

void DistanceAttPlotView::updateHandleVisibility()
{
    // The curve is identified by its displayed text, and only Off hides both handles.
    const bool off = getAttenuationCurveFromName (apvtsManager->getValueText (curveId)) == AttenuationCurve::Off;
    startHandle.setVisible (! off);
    endHandle.setVisible (! off);
}

void DistanceAttPlotView::resized()
{
    // The handles are placed after the plot takes the bounds, since their relative centres depend
    // on this view's size.
    plot.setBounds (getLocalBounds());
    updateHandles();
    blueprint::View::resized();
}

void DistanceAttPlotView::refresh (bool curveChanged)
{
    rebuildCurve();
    updateHandles();
    // Only a change of the curve parameter can turn Off on or off, so changes to start and end
    // skip the visibility update.
    if (curveChanged)
        updateHandleVisibility();
}

void DistanceAttPlotView::parameterChanged (const juce::String& parameterId, float)
{
    const bool curveChanged = parameterId == curveId;
    // The listener may fire on any thread. The work is posted with the safe pointer, which becomes
    // null if the view is deleted first.
    callOnMessageThread (weakThis, [curveChanged] (DistanceAttPlotView& view) { view.refresh (curveChanged); });
}
} // namespace zozavodi
