/*
 * Connects the base label's value, text, gestures and reset to the manager's azimuth calls. The
 * label counts as active whenever the XY position does.
 */
#include "ui/AzimuthLabelView.h"

#include "core/AngleUnits.h"
#include "core/ApvtsManager.h"
#include "core/NumberText.h"

namespace zozavodi
{
AzimuthLabelView::AzimuthLabelView (ApvtsManager& manager)
    : SphericalLabelViewBase (manager)
{
}

// Ends a held press while this class's gesture overrides still exist.
AzimuthLabelView::~AzimuthLabelView()
{
    detachListeners();
}

bool AzimuthLabelView::isParameterActive()
{
    return apvtsManager->isPositionXYActive();
}

float AzimuthLabelView::getValue()
{
    return apvtsManager->getAzimuth();
}

juce::String AzimuthLabelView::getValueText()
{
    return apvtsManager->getAzimuthText();
}

void AzimuthLabelView::beginGesture()
{
    apvtsManager->beginAzimuthChangeGesture();
}

void AzimuthLabelView::setValue (float value)
{
    apvtsManager->setAzimuth (value);
}

void AzimuthLabelView::setDisplayedValue (float value)
{
    // Takes the shown value as degrees and converts it to radians before writing it through
    // setValue.
    setValue (NumberText::toFloat (AngleUnits::degreesToRadians (static_cast<double> (value))));
}

void AzimuthLabelView::endGesture()
{
    apvtsManager->endAzimuthChangeGesture();
}

void AzimuthLabelView::resetValue()
{
    // A reset writes an azimuth of zero through the same setter that edits use.
    setValue (0.0f);
}
} // namespace zozavodi
