#pragma once

#include "blueprint/View.h"
#include "ui/KnobIndicatorImageComponent.h"

namespace zozavodi
{
class ApvtsManager;

/** Shows the position of one value as the angle of a coloured indicator. Display only: the
    script lays a label over the knob, and the label takes the mouse.

    Script properties, read in paint: "paramId", "start" and "end" (degrees, clockwise from 12
    o'clock, sent as text such as "-135"; equal angles make a full turn) and "knobColor" (a word of
    KnobIndicatorImageComponent). A 30 Hz timer polls the position and the activity for the
    whole life of the view. Message thread only. */
class KnobView : public blueprint::View, private juce::Timer
{
public:
    static constexpr int refreshRateHz = 30;
    /** The sweep until the script sends "start" and "end". */
    static constexpr float defaultStartDegrees = -135.0f;
    static constexpr float defaultEndDegrees = 135.0f;

    explicit KnobView (ApvtsManager& apvtsManager);
    ~KnobView() override;

    /** The value shown, normally from 0 to 1: the normalised value of "paramId", 0 while it names
        no parameter. */
    virtual float getNormalisedPosition();
    /** False for an id that names no parameter, like the label over the knob. */
    virtual bool isParameterActive();

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** One refresh: the colour, then the rotation. The timer runs it; tests call it directly. */
    void refresh();

    /** The indicator's rotation in radians for a position: start at 0, end at 1, the arc running
        clockwise from start to end (a full turn when they are equal). */
    static float angleRadiansFor (float sweepStartDegrees, float sweepEndDegrees, float position) noexcept;

    const KnobIndicatorImageComponent& getIndicator() const noexcept { return indicator; }

protected:
    ApvtsManager& getManager() noexcept { return *apvtsManager; }
    /** An angle from -pi to pi as a position from 0 to 1; angles outside run on past the ends. */
    static float positionOfAngle (float angleRadians) noexcept;

private:
    void timerCallback() override { refresh(); }

    KnobIndicatorImageComponent indicator;
    float startDegrees = defaultStartDegrees;
    float endDegrees = defaultEndDegrees;
    const juce::String inactiveColourWord{"gray"};
    juce::String knobColourWord{"gray"};
    juce::String paramId;
    ApvtsManager* apvtsManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobView)
};
} // namespace zozavodi
