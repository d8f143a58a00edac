#pragma once

#include "ui/ComboBoxView.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <utility>
#include <vector>

namespace zozavodi
{
class ApvtsManager;

/** The curve selector of one distance attenuation ("DistanceGainAttCurve" or
    "DistanceEqGainAttCurve"). A choice is written through the manager's link-aware setter inside a
    change gesture; the selection follows the parameter. Message thread, but the parameter may
    change on any thread. */
class DistanceAttSelectView : public ComboBoxView,
                              private juce::ComboBox::Listener,
                              private juce::AudioProcessorValueTreeState::Listener
{
public:
    /** The manager outlives the view. */
    DistanceAttSelectView (ApvtsManager& apvtsManager, const juce::String& curveParameterId);
    ~DistanceAttSelectView() override;

    /** Refills the list and selects the current curve, writing nothing. */
    void updateItems();
    /** Selects the current curve, writing nothing. */
    void refreshSelection();
    /** The curve whose name is the parameter's value text. */
    int getCurrentCurveId() const;

    const std::vector<std::pair<int, juce::String>>& getItems() const noexcept { return items; }

private:
    void comboBoxChanged (juce::ComboBox* box) override;
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    int itemIdForCurrentCurve() const;

    juce::String curveId;
    ApvtsManager* apvtsManager;
    std::vector<std::pair<int, juce::String>> items;
    // Made here, on the message thread, for parameter callbacks that come on other threads.
    const juce::Component::SafePointer<DistanceAttSelectView> weakThis{this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DistanceAttSelectView)
};
} // namespace zozavodi
