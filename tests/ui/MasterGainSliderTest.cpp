/*
 * Checks the master gain slider view against the processor's parameter manager: where its handle
 * sits for a given height and gain, how wheel turns, handle presses and on-screen drags change the
 * gain, and that each change is framed by a gesture. The fixture owns a processor, reads the gain
 * back through the manager and records parameter events in a log, whose "begin", "set" and "end"
 * entries the tests count. After setting the gain through the manager, tests call the slider's
 * timerCallback directly so the handle is placed for that gain before its bounds are read or
 * pressed.
 */
#include "PeerMouse.h"
#include "core/ApvtsManager.h"
#include "core/ParameterIds.h"
#include "plugin/DodarirAudioProcessor.h"
#include "support/ParameterEventLog.h"
#include "support/ScreenGrabber.h"
#include "ui/MasterGainSliderView.h"

#include <gtest/gtest.h>

using namespace zozavodi;
namespace ids = zozavodi::ParameterIds;

namespace
{
class MasterGainSliderTest : public ::testing::Test
{
protected:
    float gainDb() { return manager.getValue (ids::masterGain); }

    DodarirAudioProcessor processor;
    // Members are built in declaration order, so the processor exists before the manager reference
    // and the log that both take it.
    ApvtsManager& manager = *processor.getApvtsManager();
    test::ParameterEventLog log{processor};
};

// Builds a one-click mouse event at the component's origin, with the component as both event and
// originating component and the current time as both event and press time; only the modifier keys
// vary.
juce::MouseEvent eventOn (juce::Component& component, juce::ModifierKeys keys = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                             {},
                             keys,
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY,
                             &component,
                             &component,
                             now,
                             {},
                             now,
                             1,
                             false);
}

juce::MouseWheelDetails wheelBy (float deltaY)
{
    // Value-initialised, so every field but deltaY stays zero.
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = deltaY;
    return wheel;
}
} // namespace

TEST_F (MasterGainSliderTest, HandleTravelsFromTheTopAtMaximumToNearTheBottomAtMinimum)
{
    // Gains from -20 to 12 dB, so these normalise exactly.
    struct Case
    {
        int height;
        float gainDb;
        int handleHeight, handleY;
    };
    // At height 200 the normalised gains 1, 0.75, 0.5 and 0 put the handle top at 0, 43, 87 and
    // 174, that is 174 pixels of travel times one minus the normalised gain, with 0.25 × 174 =
    // 43.5 ending as 43; the handle stays 30 high, and a zero-height view gives an empty handle.
    const Case cases[]{
        {200, 12.0f, 30, 0},
        {200, 4.0f, 30, 43},
        {200, -4.0f, 30, 87},
        {200, -20.0f, 30, 174},
        {201, -4.0f, 30, 87},
        {7, -20.0f, 1, 6},
        {0, -20.0f, 0, 0},
    };

    MasterGainSliderView view (manager);
    for (const auto& c : cases)
    {
        // The view sits at (5, 5), yet the slider is expected at (0, 0): its bounds are relative
        // to the view it fills.
        view.setBounds (5, 5, 40, c.height);
        manager.setValue (ids::masterGain, c.gainDb);
        view.getSlider().timerCallback();

        const auto& slider = view.getSlider();
        EXPECT_EQ (slider.getBounds(), juce::Rectangle<int> (0, 0, 40, c.height));
        EXPECT_EQ (view.getSlider().getHandle().getBounds(), juce::Rectangle<int> (0, c.handleY, 40, c.handleHeight))
            << "height " << c.height << ", gain " << c.gainDb;
    }
    EXPECT_TRUE (view.getSlider().isTimerRunning());
}

TEST_F (MasterGainSliderTest, WheelStepsThreeDecibelsAlsoOverTheHandle)
{
    MasterGainSliderView view (manager);
    view.setBounds (0, 0, 40, 200);
    auto& slider = view.getSlider();
    manager.setValue (ids::masterGain, 0.0f);
    log.clear();

    // A turn away from the user lowers the gain.
    slider.mouseWheelMove (eventOn (slider), wheelBy (1.0f));
    EXPECT_FLOAT_EQ (gainDb(), -3.0f);
    // With Shift a unit is 0.3 dB, so deltaY −2 raises −3 dB by 0.6 to −2.4.
    slider.mouseWheelMove (eventOn (slider, juce::ModifierKeys::shiftModifier), wheelBy (-2.0f));
    EXPECT_FLOAT_EQ (gainDb(), -2.4f);
    // The handle passes its wheel up to the slider.
    slider.getHandle().mouseWheelMove (eventOn (slider.getHandle()), wheelBy (-0.5f));
    // −0.5 units over the handle add 1.5 dB, giving −0.9, compared with a tolerance since the
    // float sum is not exact.
    EXPECT_NEAR (gainDb(), -0.9f, 1e-5f);
    // The parameter keeps the gain within its range.
    slider.mouseWheelMove (eventOn (slider), wheelBy (-10.0f));
    EXPECT_FLOAT_EQ (gainDb(), 12.0f);

    // Each of the four wheel moves opens its own gesture, the clamped one included, and no set
    // falls outside one.
    EXPECT_EQ (log.countKind ("begin"), 4);
    EXPECT_TRUE (log.everySetIsFramed());
}

TEST_F (MasterGainSliderTest, HandleListenerWritesOnlyInsideItsPress)
{
    // The listener works on the manager alone, so a bare component is enough to receive its
    // events.
    HandleComponent::HandleMouseListener listener (manager);
    juce::Component handle;
    manager.setValue (ids::masterGain, 0.0f);
    log.clear();

    // A drag or a release without a press neither writes nor closes a gesture.
    listener.mouseDrag (eventOn (handle));
    listener.mouseUp (eventOn (handle));
    EXPECT_TRUE (log.events.empty());

    // Ctrl at the press resets to the default inside the gesture the press opens.
    manager.setValue (ids::masterGain, 6.0f);
    log.clear();
    listener.mouseDown (eventOn (handle, juce::ModifierKeys::ctrlModifier));
    EXPECT_FLOAT_EQ (gainDb(), 0.0f);
    listener.mouseUp (eventOn (handle));
    // Exactly three events: the press opens the gesture and sets 0 dB, and only the release closes
    // it.
    EXPECT_EQ (log.events, (std::vector<std::string>{"begin MasterGain", "set MasterGain", "end MasterGain"}));
}

TEST_F (MasterGainSliderTest, AHandleDestroyedMidPressEndsItsGesture)
{
    juce::Component handle;
    {
        HandleComponent::HandleMouseListener listener (manager);
        listener.mouseDown (eventOn (handle));
        listener.mouseDrag (eventOn (handle));
    }
    // No release was sent, so the one "end" comes from destroying the listener at the end of the
    // block.
    EXPECT_EQ (log.count ("begin MasterGain"), 1);
    EXPECT_EQ (log.count ("end MasterGain"), 1);
}

class MasterGainSliderOnScreen : public MasterGainSliderTest
{
protected:
    // Puts the view on the desktop and shows it, so it has a peer that PeerMouse sends mouse
    // events through as a user's mouse would.
    void SetUp() override
    {
        installHostXErrorHandler();
        view.setBounds (0, 0, 40, 300);
        view.addToDesktop (0);
        view.setVisible (true);
    }

    // Built after the base class's members, so the manager it takes already exists.
    MasterGainSliderView view{manager};
};

TEST_F (MasterGainSliderOnScreen, DraggingTheHandleMovesTheGainByPixelsOfHeight)
{
    ASSERT_NE (view.getPeer(), nullptr);
    test::PeerMouse mouse (view);
    auto& handle = view.getSlider().getHandle();
    manager.setValue (ids::masterGain, 0.0f);
    // Places the handle for 0 dB before its centre is taken as the drag start.
    view.getSlider().timerCallback();
    log.clear();

    // 20 pixels up is 3 dB, or 0.3 dB with Shift; down lowers it.
    mouse.drag (mouse.centreOf (handle), 0.0f, -20.0f);
    EXPECT_NEAR (gainDb(), 3.0f, 1e-4f);
    mouse.drag (mouse.centreOf (handle), 0.0f, -20.0f, juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (gainDb(), 3.3f, 1e-4f);
    // The 7 pixels sideways count for nothing: 40 pixels down take 6 dB from 3.3, leaving −2.7.
    mouse.drag (mouse.centreOf (handle), 7.0f, 40.0f);
    EXPECT_NEAR (gainDb(), -2.7f, 1e-4f);

    // A Ctrl-press sets the default, and its drag goes on from there.
    mouse.drag (mouse.centreOf (handle), 0.0f, -10.0f, juce::ModifierKeys::ctrlModifier);
    // 0 dB plus 10 pixels at 0.15 dB each gives 1.5.
    EXPECT_NEAR (gainDb(), 1.5f, 1e-4f);
    // One gesture per drag, four in all, with every set inside one.
    EXPECT_EQ (log.countKind ("begin"), 4);
    EXPECT_TRUE (log.everySetIsFramed());

    // A press beside the handle changes nothing.
    view.getSlider().timerCallback();
    log.clear();
    const juce::Point<float> below (20.0f, static_cast<float> (handle.getBottom() + 20));
    // Guards the premise: the point must really lie off the handle, or the drag would test a
    // handle press.
    ASSERT_FALSE (handle.getBounds().toFloat().contains (below));
    mouse.drag (below, 0.0f, -30.0f);
    EXPECT_NEAR (gainDb(), 1.5f, 1e-4f);
    EXPECT_TRUE (log.events.empty());
}

TEST_F (MasterGainSliderOnScreen, WheelOverTheHandleReachesTheSlider)
{
    ASSERT_NE (view.getPeer(), nullptr);
    test::PeerMouse mouse (view);
    manager.setValue (ids::masterGain, 0.0f);
    view.getSlider().timerCallback();

    mouse.wheel (mouse.centreOf (view.getSlider().getHandle()), 1.0f);
    EXPECT_FLOAT_EQ (gainDb(), -3.0f);
    // A point low in the 300-pixel view also takes the wheel: with Shift, −1 unit adds 0.3 dB to
    // −3, giving −2.7.
    mouse.wheel ({20.0f, 280.0f}, -1.0f, juce::ModifierKeys::shiftModifier);
    EXPECT_FLOAT_EQ (gainDb(), -2.7f);
}
