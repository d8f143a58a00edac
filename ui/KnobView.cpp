#include "ui/KnobView.h"

#include "core/AngleUnits.h"
#include "core/ApvtsManager.h"

#include <cmath>

namespace zozavodi
{
namespace
{
    const juce::Identifier paramIdProperty ("paramId");
    const juce::Identifier startProperty ("start");
    const juce::Identifier endProperty ("end");
    const juce::Identifier knobColourProperty ("knobColor");

    // Single-precision constants, so that the angles match the sweep the script was laid out for.
    constexpr float twoPi = 6.2831854820251465f;
    constexpr float radiansPerDegree = static_cast<float> (AngleUnits::degreesToRadians (1.0));
} // namespace

KnobView::KnobView (ApvtsManager& manager)
    : apvtsManager (&manager)
{
    indicator.setBufferedToImage (true);
    addAndMakeVisible (indicator);
    startTimerHz (refreshRateHz);
}

KnobView::~KnobView()
{
    stopTimer();
}

float KnobView::getNormalisedPosition()
{
    if (paramId.isEmpty())
        return 0.0f;
    return apvtsManager->getNormalisedValue (paramId);
}

bool KnobView::isParameterActive()
{
    return apvtsManager->getParameter (paramId) != nullptr && apvtsManager->isParameterActive (paramId);
}

float KnobView::angleRadiansFor (float sweepStartDegrees, float sweepEndDegrees, float position) noexcept
{
    // Start at or above end: the arc runs clockwise through 360 - (start - end) degrees.
    const auto span = sweepStartDegrees < sweepEndDegrees
                          ? (sweepEndDegrees - sweepStartDegrees) * radiansPerDegree
                          : twoPi - (sweepStartDegrees - sweepEndDegrees) * radiansPerDegree;
    return span * position + sweepStartDegrees * radiansPerDegree;
}

float KnobView::positionOfAngle (float angleRadians) noexcept
{
    // The sum in single precision, the division in double: the rounding the knobs were tuned with.
    constexpr float pi = 3.1415927f;
    return static_cast<float> (static_cast<double> (angleRadians + pi) / static_cast<double> (twoPi));
}

void KnobView::refresh()
{
    indicator.setColour (isParameterActive() ? knobColourWord : inactiveColourWord);

    const auto angle = angleRadiansFor (startDegrees, endDegrees, getNormalisedPosition());
    // A script angle that is not a number leaves the indicator where it was.
    if (! std::isfinite (angle))
        return;
    // The component ignores a transform equal to its current one, so a still knob never repaints.
    indicator.setTransform (juce::AffineTransform::rotation (
        angle, static_cast<float> (indicator.getWidth()) * 0.5f, static_cast<float> (indicator.getHeight()) * 0.5f));
}

void KnobView::paint (juce::Graphics& g)
{
    blueprint::View::paint (g);

    for (const auto& property : props)
    {
        if (property.name == paramIdProperty)
            paramId = property.value.toString();
        else if (property.name == startProperty)
            startDegrees = static_cast<float> (property.value);
        else if (property.name == endProperty)
            endDegrees = static_cast<float> (property.value);
        else if (property.name == knobColourProperty)
            knobColourWord = property.value.toString();
    }
}

void KnobView::resized()
{
    indicator.setBounds (getLocalBounds());
    blueprint::View::resized();
}
} // namespace zozavodi
