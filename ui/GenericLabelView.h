#pragma once

#include "ui/GenericLabelListener.h"
#include "ui/GenericMouseListener.h"
#include "ui/LabelViewBase.h"

namespace zozavodi
{
class ApvtsManager;

/** Shows the value text of the parameter the script names and edits it in the parameter's own
    units. Message thread only. */
class GenericLabelView : public LabelViewBase
{
public:
    /** Ignores the mouse while typing or while the parameter is inactive; a click opens the editor. */
    class MouseListener : public GenericMouseListener
    {
    public:
        MouseListener (ApvtsManager& apvtsManager,
                       GenericLabelView& owner,
                       float dragSensitivity,
                       float fineDragSensitivity,
                       float wheelSensitivity,
                       float fineWheelSensitivity);

        bool shouldIgnoreEvents (const juce::MouseEvent& event) override;
        void onClick (const juce::MouseEvent& event) override;

    private:
        GenericLabelView* owner;
    };

    GenericLabelView (ApvtsManager& apvtsManager,
                      float dragSensitivity,
                      float fineDragSensitivity,
                      float wheelSensitivity,
                      float fineWheelSensitivity);
    ~GenericLabelView() override;

    bool isParameterActive() override;
    juce::String getDisplayText() override;
    void onParameterIdChanged (const juce::String& newId) override;

private:
    ApvtsManager* apvtsManager;
    GenericLabelListener labelListener;
    MouseListener mouseListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericLabelView)
};
} // namespace zozavodi
