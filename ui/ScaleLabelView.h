#pragma once

#include "ui/GenericLabelListener.h"
#include "ui/GenericMouseListener.h"
#include "ui/LabelViewBase.h"

namespace zozavodi
{
class ApvtsManager;

/** A label for one of "Width", "Height" and "Depth". Its edits go through the linked scale setter,
    so linked scales follow, and its gestures cover all three. Message thread only. */
class ScaleLabelView : public LabelViewBase
{
public:
    class LabelListener : public GenericLabelListener
    {
    public:
        LabelListener (ApvtsManager& apvtsManager, ScaleLabelView& owner);

        void beginGesture (const juce::String& id) override;
        void endGesture (const juce::String& id) override;
        void setValue (const juce::String& id, float value) override;
    };

    /** A Ctrl-click resets only the scale it shows, within the gesture of all three. */
    class MouseListener : public GenericMouseListener
    {
    public:
        MouseListener (ApvtsManager& apvtsManager,
                       ScaleLabelView& owner,
                       float dragSensitivity,
                       float fineDragSensitivity,
                       float wheelSensitivity,
                       float fineWheelSensitivity);

        bool shouldIgnoreEvents (const juce::MouseEvent& event) override;
        void onClick (const juce::MouseEvent& event) override;
        void beginGesture (const juce::String& id) override;
        void endGesture (const juce::String& id) override;
        void setValue (const juce::String& id, float value) override;

    private:
        ScaleLabelView* owner;
    };

    /** The scales run from 0 to 3; the linked setter takes them normalised. */
    static constexpr float scaleRangeEnd = 3.0f;

    ScaleLabelView (ApvtsManager& apvtsManager,
                    float dragSensitivity,
                    float fineDragSensitivity,
                    float wheelSensitivity,
                    float fineWheelSensitivity);
    ~ScaleLabelView() override;

    bool isParameterActive() override;
    juce::String getDisplayText() override;
    void onParameterIdChanged (const juce::String& newId) override;

private:
    ApvtsManager* apvtsManager;
    LabelListener labelListener;
    MouseListener mouseListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaleLabelView)
};
} // namespace zozavodi
