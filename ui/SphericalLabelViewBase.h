#pragma once

#include "ui/GenericLabelListener.h"
#include "ui/GenericMouseListener.h"
#include "ui/LabelViewBase.h"

namespace zozavodi
{
class ApvtsManager;

/** A label for one spherical coordinate of the group offset. It needs no parameter id: its
    listeners hand every read, write and gesture to the subclass, which speaks to the spherical
    position interfaces; every edit lands in X, Y and Z. Refreshes at 30 Hz from construction.
    Message thread only. */
class SphericalLabelViewBase : public LabelViewBase
{
public:
    /** Parses typed text as a plain number and hands it to setDisplayedValue. */
    class LabelListener : public GenericLabelListener
    {
    public:
        LabelListener (ApvtsManager& apvtsManager, SphericalLabelViewBase& owner, const juce::String& noParameterId);

        void beginGesture (const juce::String& id) override;
        void endGesture (const juce::String& id) override;
        void setValue (const juce::String& id, float value) override;

    private:
        SphericalLabelViewBase* sphericalOwner;
    };

    class Listener : public GenericMouseListener
    {
    public:
        Listener (ApvtsManager& apvtsManager, SphericalLabelViewBase& owner);

        bool shouldIgnoreEvents (const juce::MouseEvent& event) override;
        void onClick (const juce::MouseEvent& event) override;
        void resetToDefault() override;
        void beginGesture (const juce::String& id) override;
        void endGesture (const juce::String& id) override;
        void setValue (const juce::String& id, float value) override;
        float getValue (const juce::String& id) override;

    private:
        SphericalLabelViewBase* owner;
    };

    static constexpr float dragSensitivity = 0.045f;
    static constexpr float fineDragSensitivity = 0.0045f;
    static constexpr float wheelSensitivity = 1.5f;
    static constexpr float fineWheelSensitivity = 0.15f;
    static constexpr int refreshRateHz = 30;

    explicit SphericalLabelViewBase (ApvtsManager& apvtsManager);
    ~SphericalLabelViewBase() override;

    juce::String getDisplayText() override { return getValueText(); }

    /** The coordinate in internal units (radians for the angles). */
    virtual float getValue() = 0;
    virtual juce::String getValueText() = 0;
    virtual void beginGesture() = 0;
    /** The coordinate in internal units. */
    virtual void setValue (float value) = 0;
    /** The coordinate as typed (degrees for the angles). */
    virtual void setDisplayedValue (float value) = 0;
    virtual void endGesture() = 0;
    virtual void resetValue() = 0;

protected:
    ApvtsManager* apvtsManager;

private:
    const juce::String noParameterId;
    LabelListener labelListener;
    Listener mouseListener;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SphericalLabelViewBase)
};
} // namespace zozavodi
