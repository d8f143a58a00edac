#pragma once

#include "blueprint/View.h"
#include "ui/CustomizableMouseListener.h"
#include "ui/ToggleImageComponent.h"

namespace zozavodi
{
class ApvtsManager;

/** A picture switch for one bool link parameter: every press flips the parameter in one change
    gesture, and the picture follows the parameter on a 30 Hz poll. The view keeps no copy of the
    value.

    Script property, read in paint: "paramId". The poll starts at the first paint. Message thread
    only. */
class LinkSwitch : public blueprint::View, public juce::Timer
{
public:
    static constexpr int refreshRateHz = 30;

    /** The manager outlives the view. */
    explicit LinkSwitch (ApvtsManager& apvtsManager);
    ~LinkSwitch() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    /** Flips the parameter, then tells onLinkToggled the new state. An id that names no parameter
        (none set yet, or one the manager does not know) leaves everything alone. */
    void toggle();

    /** Called after every toggle with the new state; the base does nothing. */
    virtual void onLinkToggled (bool isOn);

    void setParameterId (const juce::String& newId) { paramId = newId; }
    const juce::String& getParameterId() const noexcept { return paramId; }

    const ToggleImageComponent& getImageComponent() const noexcept { return image; }

protected:
    ApvtsManager& getApvtsManager() const noexcept { return *apvtsManager; }

private:
    ToggleImageComponent image;
    CustomizableMouseListener mouseListener;
    ApvtsManager* apvtsManager;
    juce::String paramId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinkSwitch)
};
} // namespace zozavodi
