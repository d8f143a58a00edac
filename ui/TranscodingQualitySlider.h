#pragma once

#include "blueprint/View.h"
#include "ui/SliderImageComponent.h"
#include "ui/TranscodingQualityManipulator.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zozavodi
{
class ApvtsManager;

/** The seven-step slider of "TranscodingOrder", drawn by one picture per order and tilted by 40
    degrees so that the higher orders lie up and to the right. It shows the bare track while the
    order is inactive, which depends on the input and output configurations, so it listens to all
    three parameters. It reads no properties. Message thread, but the parameters may change on any
    thread. */
class TranscodingQualitySlider : public blueprint::View, private juce::AudioProcessorValueTreeState::Listener
{
public:
    static constexpr float rotationRadians = -0.69813174f;

    /** The manager outlives the view. */
    explicit TranscodingQualitySlider (ApvtsManager& apvtsManager);
    ~TranscodingQualitySlider() override;

    /** Shows the picture of the current order, or the bare track while the order is inactive. */
    void updateImage();
    /** The picture of an order from 1 to 7; an empty image for any other. */
    static juce::Image getImageForOrder (int order);
    static juce::Image getDisabledImage();

    void resized() override;
    void moved() override;

    const SliderImageComponent& getImageComponent() const noexcept { return image; }
    SliderImageComponent& getImageComponent() noexcept { return image; }

private:
    /** Any thread. */
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    /** Turns the view about its own centre, which moves with it. */
    void updateRotation();

    SliderImageComponent image;
    ApvtsManager* apvtsManager;
    TranscodingQualityManipulator manipulator;
    /** Made here, on the message thread, so that other threads only copy it. */
    const juce::Component::SafePointer<TranscodingQualitySlider> weakThis{this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TranscodingQualitySlider)
};
} // namespace zozavodi
