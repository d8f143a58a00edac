/*
 * Drives a generic mouse listener bound to the master-gain parameter with hand-built mouse and
 * wheel events. It reads back both the parameter's value and the begin, set and end gesture events
 * logged on the processor. The fixture owns a real processor and its parameter manager, and its
 * helpers keep the press position in step with later drag and release events. The cases pin down
 * the arithmetic of drag and wheel sensitivity, clamping to the range, Ctrl as a reset to the
 * default, and what counts as a click. They also check that every gesture begun is ended exactly
 * once, even when events are ignored, a release never comes or a second press arrives first.
 */
#include "ui/GenericMouseListener.h"

#include "core/ApvtsManager.h"
#include "core/ParameterIds.h"
#include "plugin/DodarirAudioProcessor.h"
#include "support/ParameterEventLog.h"

#include <gtest/gtest.h>

using namespace zozavodi;

namespace
{
// The master-gain label's numbers: drag, fine drag, wheel, fine wheel.
constexpr float drag = 0.025f, fineDrag = 0.0025f, wheel = 1.2f, fineWheel = 0.12f;
// Modifier sets for the cases: none held, Shift for the fine sensitivities, and Ctrl for the reset
// to the default.
const juce::ModifierKeys none, shift (juce::ModifierKeys::shiftModifier), ctrl (juce::ModifierKeys::ctrlModifier);

// Counts clicks and can be told to ignore the mouse, like a label whose value is inactive.
class ProbeListener : public GenericMouseListener
{
public:
    using GenericMouseListener::GenericMouseListener;

    // While true, the listener must neither write nor count a click, which the ignoring tests rely
    // on.
    bool shouldIgnoreEvents (const juce::MouseEvent&) override { return ignoring; }
    void onClick (const juce::MouseEvent&) override { ++clicks; }

    bool ignoring = false;
    int clicks = 0;
};

// Mouse events as the framework hands them to a listener, relative to one component.
class MouseEvents
{
public:
    // Each event carries downPosition as the point where the press began, with one click and no
    // drag flagged. Drag distance and the click test are measured against that point, so press()
    // must update it first.
    juce::MouseEvent at (juce::Point<int> position, juce::ModifierKeys keys = {}) const
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                                 position.toFloat(),
                                 keys,
                                 juce::MouseInputSource::defaultPressure,
                                 juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation,
                                 juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY,
                                 &component,
                                 &component,
                                 now,
                                 downPosition.toFloat(),
                                 now,
                                 1,
                                 false);
    }

    juce::Point<int> downPosition;

private:
    // Mutable because at() is const, yet the event takes the component by non-const pointer, as
    // both its event component and its originator.
    mutable juce::Component component;
};

class GenericMouseListenerTest : public ::testing::Test
{
protected:
    void press (juce::Point<int> position, juce::ModifierKeys keys = {})
    {
        // Set before the event is built, so this press and every later drag and release share its
        // start point.
        mouse.downPosition = position;
        listener.mouseDown (mouse.at (position, keys));
    }

    // A press at start, one drag event per step, and the release at the last point.
    void
    dragThrough (juce::Point<int> start, std::initializer_list<juce::Point<int>> steps, juce::ModifierKeys keys = {})
    {
        press (start, keys);
        auto last = start;
        for (const auto step : steps)
        {
            listener.mouseDrag (mouse.at (step, keys));
            last = step;
        }
        // Released at the last drag point, or at the start when there are no steps, in which case
        // the press counts as a click.
        listener.mouseUp (mouse.at (last, keys));
    }

    void turnWheel (float deltaY, juce::ModifierKeys keys = {})
    {
        juce::MouseWheelDetails details{};
        details.deltaY = deltaY;
        listener.mouseWheelMove (mouse.at ({5, 5}, keys), details);
    }

    float gain() { return manager.getValue (ParameterIds::masterGain); }

    DodarirAudioProcessor processor;
    // Bound after processor, whose manager it refers to. Members are built in declaration order,
    // so the listener, declared last, gets a live manager and log.
    ApvtsManager& manager = *processor.getApvtsManager();
    test::ParameterEventLog log{processor};
    MouseEvents mouse;
    ProbeListener listener{manager, ParameterIds::masterGain, drag, fineDrag, wheel, fineWheel};
};
} // namespace

TEST_F (GenericMouseListenerTest, DragMovesByHalfTheDifferenceOfRightAndUpTimesTheSensitivity)
{
    struct Case
    {
        const char* name;
        std::initializer_list<juce::Point<int>> steps;
        juce::ModifierKeys keys;
        float expectedChangeDb;
    };
    // From (50, 50); x grows to the right, y grows downwards.
    const Case cases[]{
        {"100 up", {{50, -50}}, none, 1.25f},
        {"100 up with Shift", {{50, -50}}, shift, 0.125f},
        {"40 right", {{90, 50}}, none, 0.5f},
        {"40 left", {{10, 50}}, none, -0.5f},
        {"100 down", {{50, 150}}, none, -1.25f},
        {"10 right and 10 down cancel", {{60, 60}}, none, 0.0f},
        {"steps add up", {{60, 50}, {60, 40}, {80, 30}}, none, 0.625f},
        {"there and back", {{50, 0}, {50, 50}}, none, 0.0f},
    };

    // Worked example: "steps add up" ends at (80, 30), which is 30 right and 20 up, so (30 + 20) /
    // 2 × 0.025 = 0.625 dB. With Shift, 100 up gives 50 × 0.0025 = 0.125.
    for (const auto& c : cases)
    {
        // Each case starts from 0 dB, so the expected value is the change alone.
        manager.setValue (ParameterIds::masterGain, 0.0f);
        dragThrough ({50, 50}, c.steps, c.keys);
        EXPECT_NEAR (gain(), c.expectedChangeDb, 1.0e-4f) << c.name;
    }
}

TEST_F (GenericMouseListenerTest, APressIsOneGestureAroundItsWrites)
{
    dragThrough ({50, 50}, {{50, 40}, {50, 30}, {50, 20}});

    // Three drag events give three writes, all between one begin and one end.
    EXPECT_EQ (log.count ("begin MasterGain"), 1);
    EXPECT_EQ (log.count ("set MasterGain"), 3);
    EXPECT_EQ (log.count ("end MasterGain"), 1);
    EXPECT_EQ (log.events.front(), "begin MasterGain");
    EXPECT_EQ (log.events.back(), "end MasterGain");
    EXPECT_EQ (listener.clicks, 0) << "a press that moved is no click";
}

TEST_F (GenericMouseListenerTest, TheValueStopsAtTheEndOfItsRange)
{
    // Far enough to pass either end of the range: the gain clamps at 12 dB above and -20 dB below.
    dragThrough ({50, 50}, {{50, -5000}});
    EXPECT_FLOAT_EQ (gain(), 12.0f);
    dragThrough ({50, 50}, {{50, 5000}});
    EXPECT_FLOAT_EQ (gain(), -20.0f);
}

TEST_F (GenericMouseListenerTest, WheelSubtractsSensitivityTimesDeltaYInAGestureOfItsOwn)
{
    struct Case
    {
        float deltaY;
        juce::ModifierKeys keys;
        float expectedChangeDb;
    };
    const Case cases[]{
        {1.0f, none, -1.2f},
        {-1.0f, none, 1.2f},
        {0.5f, shift, -0.06f},
        {-2.0f, shift, 0.24f},
    };

    for (const auto& c : cases)
    {
        manager.setValue (ParameterIds::masterGain, 0.0f);
        // Clearing the log lets the exact three-event check hold for each case.
        log.clear();
        // The change is minus the sensitivity times deltaY. For example, 0.5 with Shift gives
        // -0.12 × 0.5 = -0.06 dB.
        turnWheel (c.deltaY, c.keys);
        EXPECT_NEAR (gain(), c.expectedChangeDb, 1.0e-4f) << c.deltaY;
        EXPECT_EQ (log.events, (std::vector<std::string>{"begin MasterGain", "set MasterGain", "end MasterGain"}));
    }
}

TEST_F (GenericMouseListenerTest, CtrlPressResetsToTheDefaultInsideTheGestureAndIsNoClick)
{
    manager.setValue (ParameterIds::masterGain, 7.0f);
    log.clear();

    press ({20, 20}, ctrl);
    // The reset lands during the press, before any release, at the master gain's default of 0 dB.
    EXPECT_FLOAT_EQ (gain(), 0.0f);
    listener.mouseUp (mouse.at ({20, 20}, ctrl));

    EXPECT_EQ (log.events, (std::vector<std::string>{"begin MasterGain", "set MasterGain", "end MasterGain"}));
    EXPECT_EQ (listener.clicks, 0);
}

TEST_F (GenericMouseListenerTest, ADragAfterACtrlPressStartsFromTheDefault)
{
    manager.setValue (ParameterIds::masterGain, 7.0f);
    // The Ctrl press resets 7 dB to 0, then 40 up adds 20 × 0.025 = 0.5 dB.
    dragThrough ({50, 50}, {{50, 10}}, ctrl);
    EXPECT_NEAR (gain(), 0.5f, 1.0e-4f);
}

TEST_F (GenericMouseListenerTest, OnlyAReleaseWhereThePressBeganIsAClick)
{
    // A release one pixel off the press point, on either axis, is no click.
    const std::pair<juce::Point<int>, int> cases[]{{{30, 30}, 1}, {{31, 30}, 0}, {{30, 29}, 0}};
    for (const auto& [releasePoint, clicks] : cases)
    {
        listener.clicks = 0;
        press ({30, 30});
        listener.mouseUp (mouse.at (releasePoint));
        EXPECT_EQ (listener.clicks, clicks) << releasePoint.toString();
    }
}

TEST_F (GenericMouseListenerTest, AnIgnoringListenerLeavesTheParameterAlone)
{
    listener.ignoring = true;
    dragThrough ({50, 50}, {{50, 0}});
    press ({5, 5}, ctrl);
    listener.mouseUp (mouse.at ({5, 5}, ctrl));
    turnWheel (1.0f);

    EXPECT_TRUE (log.events.empty());
    EXPECT_EQ (listener.clicks, 0);
}

TEST_F (GenericMouseListenerTest, AGestureBegunIsEndedEvenIfTheMouseTurnsIgnoredDuringThePress)
{
    press ({10, 10});
    // Turning to ignore mid-press drops the drag's write, but not the end of the gesture already
    // begun.
    listener.ignoring = true;
    listener.mouseDrag (mouse.at ({10, 0}));
    listener.mouseUp (mouse.at ({10, 10}));

    EXPECT_EQ (log.events, (std::vector<std::string>{"begin MasterGain", "end MasterGain"}));
    EXPECT_EQ (listener.clicks, 0);
}

TEST_F (GenericMouseListenerTest, AReleaseWithoutAnAcceptedPressEndsNothing)
{
    listener.ignoring = true;
    press ({10, 10});
    listener.ignoring = false;
    // The press was ignored, so this drag and release have no gesture to write into.
    listener.mouseDrag (mouse.at ({10, 0}));
    listener.mouseUp (mouse.at ({10, 10}));

    EXPECT_TRUE (log.events.empty());
    EXPECT_EQ (listener.clicks, 0);
}

TEST_F (GenericMouseListenerTest, AnIdThatNamesNoParameterDoesNothing)
{
    // An id that names no parameter must make every handler do nothing, the Ctrl reset included.
    ProbeListener stray (manager, "NoSuchParameter", drag, fineDrag, wheel, fineWheel);
    mouse.downPosition = {5, 5};
    stray.mouseDown (mouse.at ({5, 5}, ctrl));
    stray.mouseDrag (mouse.at ({5, -50}));
    stray.mouseUp (mouse.at ({5, -50}));
    juce::MouseWheelDetails details{};
    details.deltaY = 1.0f;
    stray.mouseWheelMove (mouse.at ({5, 5}), details);

    EXPECT_TRUE (log.events.empty());
}

TEST_F (GenericMouseListenerTest, TheWheelMovesAWholeNumberedValueByAtLeastOneStepANotch)
{
    // The transcoding order's wheel numbers; an X11 notch is 50/256 of a unit.
    constexpr float x11Notch = 50.0f / 256.0f;
    struct Case
    {
        std::vector<float> deltas;
        bool isSmooth;
        juce::ModifierKeys keys;
        int expectedChange;
    };
    const Case cases[]{
        {{x11Notch}, false, none, -1},
        {{-x11Notch}, false, none, 1},
        {{-x11Notch}, false, shift, 1},
        {{1.0f}, false, none, -2},
        {{-x11Notch, -x11Notch}, false, none, 2},
        // A touch pad's small movements add up to whole steps.
        {{-0.1f, -0.1f}, true, none, 0},
        {{-0.1f, -0.1f, -0.1f, -0.1f, -0.1f, -0.1f}, true, none, 1},
        {{0.3f, 0.3f}, true, none, -1},
    };
    for (const auto& c : cases)
    {
        // A fresh listener per case, so no part-step wheel remainder carries between cases. With
        // wheel sensitivity 2, an X11 notch is 0.39 of a step yet moves one whole step, and 1.0
        // moves two.
        ProbeListener order (manager, ParameterIds::transcodingOrder, 0.066f, 0.002f, 2.0f, 0.02f);
        manager.setIntValue (ParameterIds::transcodingOrder, 4);
        log.clear();
        for (const auto delta : c.deltas)
        {
            juce::MouseWheelDetails details{};
            details.deltaY = delta;
            // Smooth deltas add up: six of 0.1 × 2 give 1.2, one step; two give 0.4, none; two of
            // 0.3 × 2 give 1.2, one step down.
            details.isSmooth = c.isSmooth;
            order.mouseWheelMove (mouse.at ({5, 5}, c.keys), details);
        }
        EXPECT_EQ (manager.getIntValue (ParameterIds::transcodingOrder), 4 + c.expectedChange)
            << c.deltas.size() << " " << c.deltas[0];
        // Every write, even a single notch's, must sit inside its own begin and end pair.
        EXPECT_TRUE (log.everySetIsFramed());
    }
}

TEST_F (GenericMouseListenerTest, APressWhoseReleaseNeverCameEndsItsGesture)
{
    // Destroyed mid-press: the host closed the editor during a drag.
    {
        // Leaves its scope while still pressed, so its destructor must close the gesture.
        ProbeListener pressed{manager, ParameterIds::masterGain, drag, fineDrag, wheel, fineWheel};
        mouse.downPosition = {5, 5};
        pressed.mouseDown (mouse.at ({5, 5}));
        pressed.mouseDrag (mouse.at ({5, 0}));
    }
    EXPECT_EQ (log.count ("begin MasterGain"), 1);
    EXPECT_EQ (log.count ("end MasterGain"), 1);

    // A second press before the first one's release.
    log.clear();
    press ({5, 5});
    // The second press ends the first gesture before beginning its own, so begins and ends both
    // reach two.
    press ({5, 5});
    listener.mouseUp (mouse.at ({5, 5}));
    EXPECT_EQ (log.count ("begin MasterGain"), 2);
    EXPECT_EQ (log.count ("end MasterGain"), 2);
}
