/*
 * Draws the master-gain slider as a handle that a 30 Hz timer moves to follow the normalised
 * parameter, and turns wheel movement into decibel steps. Layout sets only the handle's size and
 * the timer sets only its position, so after a resize the handle reaches its new place on the next
 * tick.
 */
#include "ui/MasterGainSliderComponent.h"

#include "core/ApvtsManager.h"
#include "core/ParameterIds.h"

namespace zozavodi
{
MasterGainSliderComponent::MasterGainSliderComponent (ApvtsManager& manager)
    : handle (manager)
    , apvtsManager (&manager)
{
    startTimerHz (refreshRateHz);
    addAndMakeVisible (handle);
}

MasterGainSliderComponent::~MasterGainSliderComponent()
{
    stopTimer();
}

void MasterGainSliderComponent::resized()
{
    // The handle is always as wide as the slider; its height is truncated, e.g. a height of 200
    // gives a 30-pixel handle.
    handle.setSize (getWidth(), static_cast<int> (static_cast<float> (getHeight()) * handleHeightRatio));
}

void MasterGainSliderComponent::timerCallback()
{
    // Normalised 1 puts the handle at the top and 0 at 0.87 of the height, e.g. a height of 200
    // and a value of 0.5 give y = 200 * 0.5 * 0.87 = 87.
    const auto y = static_cast<float> (getHeight()) *
                   (1.0f - apvtsManager->getNormalisedValue (ParameterIds::masterGain)) * travelRatio;
    // An unchanged position moves and repaints nothing.
    handle.setTopLeftPosition (0, static_cast<int> (y));
}

void MasterGainSliderComponent::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // A turn away from the user (positive deltaY) lowers the gain.
    const auto step = event.mods.isShiftDown() ? fineWheelStepDb : wheelStepDb;
    const auto gainDb = apvtsManager->getValue (ParameterIds::masterGain) - step * wheel.deltaY;
    // Each wheel event is its own complete gesture around a single write.
    apvtsManager->beginChangeGesture (ParameterIds::masterGain);
    apvtsManager->setValue (ParameterIds::masterGain, gainDb);
    apvtsManager->endChangeGesture (ParameterIds::masterGain);
}
} // namespace zozavodi
