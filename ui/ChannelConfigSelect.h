#pragma once

#include "ui/ComboBoxView.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>
#include <utility>
#include <vector>

namespace zozavodi
{
class ApvtsManager;
class IPreferredChannelConfigProvider;

/** The drop-down list of the input or output channel configuration. It offers the
    configurations that fit the processor's current bus width, follows the parameter (also when the
    host automates it) and writes only the user's choice, inside a change gesture, or the first
    configuration that fits when the host narrows the bus under the current one. Message thread, but
    the parameter may change on any thread. */
class ChannelConfigSelect : public ComboBoxView,
                            private juce::ChangeListener,
                            private juce::ComboBox::Listener,
                            private juce::AudioProcessorValueTreeState::Listener
{
public:
    static constexpr int inputDirection = 0;
    static constexpr int outputDirection = 1;

    /** The manager and the provider outlive the view. */
    static std::unique_ptr<ChannelConfigSelect>
    create (ApvtsManager* apvtsManager, IPreferredChannelConfigProvider* preferred, int direction);
    ~ChannelConfigSelect() override;

    /** Rebuilds the list from the configurations that fit the bus and selects the current one,
        writing nothing: opening the editor must not touch a parameter or open a gesture. */
    void updateItems();
    /** Selects the current configuration without writing anything. */
    void refreshSelection();

    const std::vector<std::pair<int, juce::String>>& getItems() const noexcept { return items; }

private:
    ChannelConfigSelect (ApvtsManager* apvtsManager, IPreferredChannelConfigProvider* preferred, int direction);

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void parameterChanged (const juce::String& parameterId, float newValue) override;

    int selectedItemIdForCurrentConfig() const;
    bool offersCurrentConfig() const;
    const char* parameterId() const noexcept;

    ApvtsManager* apvtsManager;
    IPreferredChannelConfigProvider* preferredProvider;
    std::vector<std::pair<int, juce::String>> items;
    int direction;
    // Made here, on the message thread, for parameter callbacks that come on other threads.
    const juce::Component::SafePointer<ChannelConfigSelect> weakThis{this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelConfigSelect)
};
} // namespace zozavodi
