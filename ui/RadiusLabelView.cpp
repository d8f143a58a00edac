/*
 * Maps the spherical label's hooks onto the manager's radius getter, text, setter and gesture
 * calls, clamping every write at 0.
 */
#include "ui/RadiusLabelView.h"

#include "core/ApvtsManager.h"

namespace zozavodi
{
RadiusLabelView::RadiusLabelView (ApvtsManager& manager)
    : SphericalLabelViewBase (manager)
{
}

// Ends a held press while this class's gesture overrides still exist.
RadiusLabelView::~RadiusLabelView()
{
    detachListeners();
}

bool RadiusLabelView::isParameterActive()
{
    return apvtsManager->isPositionXYZActive();
}

float RadiusLabelView::getValue()
{
    return apvtsManager->getRadius();
}

juce::String RadiusLabelView::getValueText()
{
    return apvtsManager->getRadiusText();
}

void RadiusLabelView::beginGesture()
{
    apvtsManager->beginRadiusChangeGesture();
}

void RadiusLabelView::setValue (float value)
{
    // Drags, typing and the reset all come through here, so every write gets the clamp, e.g. -0.4
    // is written as 0.
    apvtsManager->setRadius (juce::jmax (0.0f, value));
}

void RadiusLabelView::setDisplayedValue (float value)
{
    // The displayed radius and the stored one are the same quantity, so showing a value means
    // writing it.
    setValue (value);
}

void RadiusLabelView::endGesture()
{
    apvtsManager->endRadiusChangeGesture();
}

void RadiusLabelView::resetValue()
{
    setValue (0.0f);
}
} // namespace zozavodi
