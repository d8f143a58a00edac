/*
 * Tests the transcoding quality slider, which shows one picture per order from 1 to 7, or a
 * disabled picture while the order parameter is inactive. It also tests the manipulator, which
 * turns drags and wheel moves into order changes on the parameter manager. The fixture owns the
 * processor whose manager both of them use, and keeps a log of parameter events so tests can check
 * that every set comes inside a gesture. It drives its own manipulator with synthetic mouse events
 * on a bare component, while the on-screen fixture sends pointer events through a desktop window.
 */
#include "ui/TranscodingQualitySlider.h"

#include "PeerMouse.h"
#include "core/ApvtsManager.h"
#include "core/ChannelConfigs.h"
#include "core/ParameterIds.h"
#include "plugin/DodarirAudioProcessor.h"
#include "support/MessageLoop.h"
#include "support/ParameterEventLog.h"
#include "support/ScreenGrabber.h"

#include <BinaryData.h>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace zozavodi;
namespace ids = zozavodi::ParameterIds;

namespace
{
// juce::Image's == compares the shared pixel data, so these checks hold only when the slider shows
// the very image the cache hands out for the same embedded bytes.
juce::Image picture (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

const juce::Image& disabledPicture()
{
    // Loaded once, on first use, and kept for the whole run.
    static const auto image = picture (BinaryData::TranscodeDisabled_png, BinaryData::TranscodeDisabled_pngSize);
    return image;
}

// Mouse events as the framework hands them to a listener of one component, with the press at
// the origin.
juce::MouseEvent eventAt (juce::Component& component, juce::Point<int> position, juce::ModifierKeys keys = {})
{
    const auto now = juce::Time::getCurrentTime();
    // The event and originating components are both the given one, and the press time equals the
    // event time. The fixture's manipulator only ever sees these events, never a real mouse.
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
                             {},
                             now,
                             1,
                             false);
}

// Members are built in declaration order: the processor, then the manager reference into it, the
// log, and the manipulator on that manager. Reordering them would bind to a processor that has not
// been built yet.
class TranscodingQualitySliderTest : public ::testing::Test
{
protected:
    // Mono in, stereo out: the order is active. Binaural out (the default) makes it inactive.
    void makeActive (bool active)
    {
        manager.setChannelConfig (0, ChannelConfigId::monoInput);
        manager.setChannelConfig (1, active ? ChannelConfigId::stereo : ChannelConfigId::binaural);
        // Fails the test at once if the pair of configurations does not give the expected
        // activity, since every later check depends on it.
        ASSERT_EQ (manager.isParameterActive (ids::transcodingOrder), active);
    }

    // One press of the manipulator, drags to each point (relative to the press) and the release.
    void drag (std::initializer_list<juce::Point<int>> points, juce::ModifierKeys keys = {})
    {
        // Every press starts at the origin, so the points are offsets from the press. The release
        // lands on the last point, or on the origin when no point is given.
        manipulator.mouseDown (eventAt (eventTarget, {}, keys));
        juce::Point<int> last;
        for (const auto point : points)
            manipulator.mouseDrag (eventAt (eventTarget, last = point, keys));
        manipulator.mouseUp (eventAt (eventTarget, last, keys));
    }

    DodarirAudioProcessor processor;
    ApvtsManager& manager = *processor.getApvtsManager();
    test::ParameterEventLog log{processor};
    TranscodingQualityManipulator manipulator{manager};
    // Serves only as the events' target; it is never shown or given a size.
    juce::Component eventTarget;
};
} // namespace

TEST_F (TranscodingQualitySliderTest, OnePicturePerOrderAndTheBareTrackWhileInactive)
{
    const std::pair<const char*, int> orderPictures[]{
        {BinaryData::Transcode1_png, BinaryData::Transcode1_pngSize},
        {BinaryData::Transcode2_png, BinaryData::Transcode2_pngSize},
        {BinaryData::Transcode3_png, BinaryData::Transcode3_pngSize},
        {BinaryData::Transcode4_png, BinaryData::Transcode4_pngSize},
        {BinaryData::Transcode5_png, BinaryData::Transcode5_pngSize},
        {BinaryData::Transcode6_png, BinaryData::Transcode6_pngSize},
        {BinaryData::Transcode7_png, BinaryData::Transcode7_pngSize},
    };
    for (int order = 1; order <= 7; ++order)
    {
        const auto& [data, size] = orderPictures[order - 1];
        // Orders 1 to 7 map to Transcode1 to Transcode7 in turn, at index order minus 1.
        EXPECT_EQ (TranscodingQualitySlider::getImageForOrder (order), picture (data, size)) << "order " << order;
    }
    // Orders below 1 or above 7 give an invalid image instead of a picture.
    for (const auto order : {-1, 0, 8, 64})
        EXPECT_FALSE (TranscodingQualitySlider::getImageForOrder (order).isValid()) << "order " << order;

    makeActive (true);
    manager.setIntValue (ids::transcodingOrder, 3);
    TranscodingQualitySlider slider (manager);
    EXPECT_EQ (slider.getImageComponent().getImage(),
               picture (BinaryData::Transcode3_png, BinaryData::Transcode3_pngSize));
    // With no setBounds call, the image component already spans 180 by 27 at the origin.
    EXPECT_EQ (slider.getImageComponent().getBounds(), juce::Rectangle<int> (0, 0, 180, 27));

    // A change of the order, or of a configuration that deactivates it, shows at once on the
    // message thread.
    manager.setIntValue (ids::transcodingOrder, 6);
    EXPECT_EQ (slider.getImageComponent().getImage(),
               picture (BinaryData::Transcode6_png, BinaryData::Transcode6_pngSize));
    // With mono input, binaural output deactivates the order and mono output activates it again;
    // stereo input with binaural output deactivates it as well.
    manager.setChannelConfig (1, ChannelConfigId::binaural);
    EXPECT_EQ (slider.getImageComponent().getImage(), disabledPicture());
    manager.setChannelConfig (1, ChannelConfigId::monoOutput);
    EXPECT_EQ (slider.getImageComponent().getImage(),
               picture (BinaryData::Transcode6_png, BinaryData::Transcode6_pngSize));
    manager.setChannelConfig (0, ChannelConfigId::stereo);
    manager.setChannelConfig (1, ChannelConfigId::binaural);
    EXPECT_EQ (slider.getImageComponent().getImage(), disabledPicture());
}

TEST_F (TranscodingQualitySliderTest, ChangesFromAnotherThreadArriveOnTheMessageThreadOrAreDropped)
{
    makeActive (true);
    manager.setIntValue (ids::transcodingOrder, 2);
    auto slider = std::make_unique<TranscodingQualitySlider> (manager);

    // The set comes from another thread, so the test pumps the message loop until the picture for
    // order 5 shows.
    std::thread host ([&] { manager.setIntValue (ids::transcodingOrder, 5); });
    host.join();
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            return slider->getImageComponent().getImage() ==
                   picture (BinaryData::Transcode5_png, BinaryData::Transcode5_pngSize);
        }));

    // A change posted just before the view goes is dropped.
    std::thread config ([&] { manager.setChannelConfig (1, ChannelConfigId::binaural); });
    config.join();
    // The slider is destroyed before the loop runs, so the posted configuration change must be
    // dropped. The test passes if running the loop for 50 ms then touches no destroyed slider.
    slider.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

TEST_F (TranscodingQualitySliderTest, TurnsAboutItsOwnCentreWhereverItIsLaidOut)
{
    TranscodingQualitySlider slider (manager);
    juce::Component parent;
    parent.setSize (400, 300);
    parent.addChildComponent (slider);

    slider.setBounds (10, 20, 200, 40);
    // Bounds (10, 20, 200, 40) put the centre at 10 + 200/2 = 110 and 20 + 40/2 = 40 in the
    // parent, the point the rotation turns about.
    EXPECT_EQ (slider.getTransform(), juce::AffineTransform::rotation (-0.69813174f, 110.0f, 40.0f));
    EXPECT_EQ (slider.getImageComponent().getBounds(), juce::Rectangle<int> (0, 0, 200, 40));
    // The centre stays where it is, and the right end is raised.
    EXPECT_LT (parent.getLocalPoint (&slider, juce::Point<float> (100.0f, 20.0f)).getDistanceFrom ({110.0f, 40.0f}),
               1e-3f);
    // Local point (200, 20) is the right end of the centre line; mapped into the parent, its y is
    // below 40, which is higher on screen.
    EXPECT_LT (parent.getLocalPoint (&slider, juce::Point<float> (200.0f, 20.0f)).y, 40.0f);

    // A move without a resize turns it about the new centre.
    slider.setTopLeftPosition (60, 120);
    // Moving to (60, 120) at the same size moves the pivot to 60 + 100 = 160 and 120 + 20 = 140.
    EXPECT_EQ (slider.getTransform(), juce::AffineTransform::rotation (-0.69813174f, 160.0f, 140.0f));
}

TEST_F (TranscodingQualitySliderTest, DragStepsTheOrderFromWhereThePressFoundIt)
{
    makeActive (true);

    // (x, y) is the offset from the press in the picture's coordinates; about 30.3 pixels of
    // (x - y) per order, rounded down.
    struct Case
    {
        juce::Point<int> offset;
        juce::ModifierKeys keys;
        int expectedOrder;
    };
    // Worked cases, all from order 4. (30, 0) gives 30 / 30.3, under one order, so the order stays
    // 4. (31, 0), (0, -31) and (20, -11) all give x - y = 31, one order up. (-1, 0) gives a small
    // negative that rounds down to -1, so 3. The ±500 cases clamp to 7 and 1.
    const Case cases[]{
        {{0, 0}, {}, 4},
        {{30, 0}, {}, 4},
        {{31, 0}, {}, 5},
        {{0, -31}, {}, 5},
        {{20, -11}, {}, 5},
        {{-1, 0}, {}, 3},
        {{31, 0}, juce::ModifierKeys::shiftModifier, 5},
        {{500, 0}, {}, 7},
        {{-500, 0}, {}, 1},
    };
    for (const auto& c : cases)
    {
        // Each case restarts from order 4 with an empty log, so its gesture is checked on its own.
        manager.setIntValue (ids::transcodingOrder, 4);
        log.clear();
        // The drag passes through half the offset first. For (31, 0) the two moves of 15 and 16
        // each round down to zero, so reaching 5 requires the result to come from the total offset
        // from the press, not from adding up each move's steps.
        drag ({c.offset / 2, c.offset}, c.keys);
        EXPECT_EQ (manager.getIntValue (ids::transcodingOrder), c.expectedOrder) << c.offset.toString();
        EXPECT_TRUE (log.everySetIsFramed()) << c.offset.toString();
    }

    // Ctrl at the press starts from the default order, 7.
    manager.setIntValue (ids::transcodingOrder, 2);
    // The press starts from 7, and x - y = -31 is -1.02 orders, rounded down to -2, so 7 - 2 = 5.
    drag ({{-31, 0}}, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (manager.getIntValue (ids::transcodingOrder), 5);
}

TEST_F (TranscodingQualitySliderTest, WhileInactiveDragsDoNothingButTheWheelStillSteps)
{
    makeActive (false);
    manager.setIntValue (ids::transcodingOrder, 4);
    TranscodingQualitySlider slider (manager);
    EXPECT_EQ (slider.getImageComponent().getImage(), disabledPicture());
    log.clear();

    // While inactive, the drag must neither change the order nor log any set.
    drag ({{100, 0}});
    EXPECT_EQ (manager.getIntValue (ids::transcodingOrder), 4);
    EXPECT_EQ (log.count ("set TranscodingOrder"), 0);

    // The wheel moves by 2 orders a step (0.02 with Shift), down lowering the order.
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = 1.0f;
    // A positive deltaY lowers the order here, 4 to 2, even though drags are ignored; the picture
    // stays the disabled one and the change still comes inside a gesture.
    manipulator.mouseWheelMove (eventAt (eventTarget, {}), wheel);
    EXPECT_EQ (manager.getIntValue (ids::transcodingOrder), 2);
    EXPECT_EQ (slider.getImageComponent().getImage(), disabledPicture());
    EXPECT_TRUE (log.everySetIsFramed());
}

class TranscodingQualitySliderOnScreen : public TranscodingQualitySliderTest
{
protected:
    // Replaces the base fixture's empty SetUp and runs before each on-screen test opens its
    // window.
    void SetUp() override { installHostXErrorHandler(); }
};

TEST_F (TranscodingQualitySliderOnScreen, DragsFollowTheTiltedTrack)
{
    makeActive (true);
    juce::Component window;
    TranscodingQualitySlider slider (manager);
    window.addAndMakeVisible (slider);
    window.setBounds (0, 0, 300, 300);
    slider.setBounds (60, 136, 180, 27);
    // The window is added to the desktop so that it gets a peer; PeerMouse then sends events
    // through that peer, so the slider's tilt shapes what the manipulator receives.
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_NE (window.getPeer(), nullptr);
    test::PeerMouse mouse (window);

    // Straight up on the screen runs mostly along the raised track: about 56 pixels of (x - y)
    // in the picture, so one order up. Straight right runs mostly across it: about 5 pixels, none.
    const std::pair<juce::Point<float>, int> cases[]{{{0.0f, -40.0f}, 5}, {{40.0f, 0.0f}, 4}};
    // About 56 of (x - y) is 56 / 30.3 = 1.85 orders, rounded down to 1; about 5 is well under
    // one.
    for (const auto& [move, expectedOrder] : cases)
    {
        manager.setIntValue (ids::transcodingOrder, 4);
        log.clear();
        mouse.drag (mouse.centreOf (slider), move.x, move.y);
        EXPECT_EQ (manager.getIntValue (ids::transcodingOrder), expectedOrder) << move.toString();
        // Each drag must open exactly one gesture.
        EXPECT_EQ (log.countKind ("begin"), 1);
        EXPECT_TRUE (log.everySetIsFramed());
    }
}

TEST_F (TranscodingQualitySliderOnScreen, OneWheelNotchMovesTheOrderByOne)
{
    makeActive (true);
    juce::Component window;
    TranscodingQualitySlider slider (manager);
    window.addAndMakeVisible (slider);
    window.setBounds (0, 0, 300, 300);
    slider.setBounds (60, 136, 180, 27);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_NE (window.getPeer(), nullptr);
    test::PeerMouse mouse (window);

    // A notch of the X11 wheel; away from the user lowers the order.
    constexpr float notch = 50.0f / 256.0f;
    // A notch is under a fifth of the 1.0 delta that moved two orders in the inactive test, yet
    // each notch must still move exactly one order. From 4, a positive notch gives 3, and two
    // negative notches then give 4 and 5.
    manager.setIntValue (ids::transcodingOrder, 4);
    log.clear();
    for (const auto& [deltaY, expectedOrder] : {std::pair{notch, 3}, {-notch, 4}, {-notch, 5}})
    {
        mouse.wheel (mouse.centreOf (slider), deltaY);
        EXPECT_EQ (manager.getIntValue (ids::transcodingOrder), expectedOrder) << deltaY;
        // The picture must follow each change at once, without pumping the message loop.
        EXPECT_EQ (slider.getImageComponent().getImage(), TranscodingQualitySlider::getImageForOrder (expectedOrder));
    }
    // Three notches make three separate gestures, one begin each.
    EXPECT_EQ (log.countKind ("begin"), 3);
    EXPECT_TRUE (log.everySetIsFramed());
}
