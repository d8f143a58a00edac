/*
 * Binds the spherical label base to the manager's elevation. Reading, text, writing and the change
 * gestures all go through the manager's own elevation calls rather than through a parameter id,
 * and typed values arrive in degrees.
 */
#include "ui/ElevationLabelView.h"

#include "core/AngleUnits.h"
#include "core/ApvtsManager.h"
#include "core/NumberText.h"

namespace zozavodi
{
ElevationLabelView::ElevationLabelView (ApvtsManager& manager)
    : SphericalLabelViewBase (manager)
{
}

// Ends a held press while this class's gesture overrides still exist.
ElevationLabelView::~ElevationLabelView()
{
    detachListeners();
}

bool ElevationLabelView::isParameterActive()
{
    return apvtsManager->isPositionYZActive();
}

float ElevationLabelView::getValue()
{
    return apvtsManager->getElevation();
}

juce::String ElevationLabelView::getValueText()
{
    return apvtsManager->getElevationText();
}

void ElevationLabelView::beginGesture()
{
    apvtsManager->beginElevationChangeGesture();
}

void ElevationLabelView::setValue (float value)
{
    apvtsManager->setElevation (value);
}

void ElevationLabelView::setDisplayedValue (float value)
{
    // Typed degrees become radians in double before narrowing to float, so a typed 90 is stored as
    // about 1.5708.
    setValue (NumberText::toFloat (AngleUnits::degreesToRadians (static_cast<double> (value))));
}

void ElevationLabelView::endGesture()
{
    apvtsManager->endElevationChangeGesture();
}

void ElevationLabelView::resetValue()
{
    // Zero radians is zero in degrees too, so the reset needs no conversion.
    setValue (0.0f);
}
} // namespace zozavodi
