#pragma once

#include "ui/GenericLabelListener.h"
#include "ui/GenericMouseListener.h"
#include "ui/LabelViewBase.h"

namespace zozavodi
{
class ApvtsManager;

/** A label for an angle parameter held in radians and shown in degrees. Typing takes degrees;
    dragging past one end of the circle continues from the other. Message thread only. */
class RadianLabelView : public LabelViewBase
{
public:
    /** Reads typed text as degrees. A typed angle is not wrapped: the parameter's range limits it. */
    class LabelListener : public GenericLabelListener
    {
    public:
        LabelListener (ApvtsManager& apvtsManager, RadianLabelView& owner);

        std::optional<float> getValueFromText (const juce::Label& label) override;
    };

    /** Wraps every value it writes into [-pi, pi]. */
    class Listener : public GenericMouseListener
    {
    public:
        Listener (ApvtsManager& apvtsManager,
                  RadianLabelView& owner,
                  float dragSensitivity,
                  float fineDragSensitivity,
                  float wheelSensitivity,
                  float fineWheelSensitivity);

        bool shouldIgnoreEvents (const juce::MouseEvent& event) override;
        void onClick (const juce::MouseEvent& event) override;
        void setValue (const juce::String& id, float value) override;

    private:
        RadianLabelView* owner;
    };

    RadianLabelView (ApvtsManager& apvtsManager,
                     float dragSensitivity,
                     float fineDragSensitivity,
                     float wheelSensitivity,
                     float fineWheelSensitivity);
    ~RadianLabelView() override;

    bool isParameterActive() override;
    juce::String getDisplayText() override;
    void onParameterIdChanged (const juce::String& newId) override;

private:
    ApvtsManager* apvtsManager;
    LabelListener labelListener;
    Listener mouseListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RadianLabelView)
};
} // namespace zozavodi
