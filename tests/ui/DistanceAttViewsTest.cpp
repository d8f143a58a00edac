/*
 * Tests the distance attenuation views against a real processor and its ApvtsManager: the curve
 * selector, the plot's geometry and painting, handle visibility, the colours of the registered
 * plot types, and dragging handles on a desktop window. The fixture owns the processor and a
 * reference to its manager, and setCurve writes a curve and checks that it reads back by name.
 * Writes are checked through the manager's values and, where gestures matter, through a
 * ParameterEventLog taken after setup. The drag helper feeds mouse events through the window's
 * peer, so the on-screen fixture installs an X error handler before the plot goes on the desktop.
 */
#include "core/ApvtsManager.h"
#include "core/AttenuationCurve.h"
#include "core/ParameterIds.h"
#include "plugin/DodarirAudioProcessor.h"
#include "support/MessageLoop.h"
#include "support/ParameterEventLog.h"
#include "support/ScreenGrabber.h"
#include "ui/DistanceAttPlotView.h"
#include "ui/DistanceAttSelectView.h"
#include "ui/NativeViewRegistry.h"

#include <BinaryData.h>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace zozavodi;
namespace ids = zozavodi::ParameterIds;

namespace
{
/** Presses on a handle, moves by (dx, dy) pixels and lets go, through the window's peer as the
    system's mouse would, so that the handle's own mouse listeners get the events. */
void drag (juce::Component& window, juce::Component& handle, int dx, int dy)
{
    // Only a component on the desktop has a peer; without one no events can be sent, so the helper
    // stops here.
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    // A visible part of the handle (it may hang over the plot's edge).
    const auto press = window.getLocalArea (&handle, handle.getLocalBounds())
                           .getIntersection (window.getLocalBounds())
                           .getCentre()
                           .toFloat();
    // Each event goes through the peer as a system event would, stamped with the current time and
    // carrying default pressure and orientation.
    auto send = [&] (juce::Point<float> position, juce::ModifierKeys keys)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                position,
                                keys,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    };
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    // A move with no buttons first puts the mouse over the handle, then the left button goes down
    // at the same point.
    send (press, {});
    send (press, left);
    // The drag is sent in two steps, half the offset and then all of it, so the handle sees motion
    // before the final position; dx = 100 passes through +50.
    send (press + juce::Point<float> (static_cast<float> (dx) / 2.0f, static_cast<float> (dy) / 2.0f), left);
    send (press + juce::Point<float> (static_cast<float> (dx), static_cast<float> (dy)), left);
    // Letting go of every button at the final position ends the drag.
    send (press + juce::Point<float> (static_cast<float> (dx), static_cast<float> (dy)), {});
}

// Each test gets a fresh processor, so parameter changes never carry over from one test to the
// next.
class DistanceAttViewsTest : public ::testing::Test
{
protected:
    // Asserting the round trip through the parameter's text means a test never starts from a curve
    // that failed to apply.
    void setCurve (const char* id, AttenuationCurve curve)
    {
        manager.setAttenuationCurve (id, curve);
        ASSERT_EQ (getAttenuationCurveFromName (manager.getValueText (id)), curve);
    }

    DodarirAudioProcessor processor;
    // Declared after processor, so the processor already exists when this reference is bound to
    // its manager.
    ApvtsManager& manager = *processor.getApvtsManager();
};
} // namespace

TEST_F (DistanceAttViewsTest, SelectorOffersTheCurvesAndFollowsTheParameter)
{
    setCurve (ids::distanceGainAttCurve, AttenuationCurve::Linear);
    // Taken after setCurve, so the log counts only gestures that come from the selector.
    const test::ParameterEventLog gestures (processor);
    DistanceAttSelectView select (manager, ids::distanceGainAttCurve);
    // Three curves, each item pairing an index with its name; the middle item is not checked here.
    ASSERT_EQ (select.getItems().size(), 3u);
    EXPECT_EQ (select.getItems()[0], std::make_pair (0, juce::String ("Cosine")));
    EXPECT_EQ (select.getItems()[2], std::make_pair (2, juce::String ("Off")));
    EXPECT_EQ (select.getComboBox().getText(), "Linear");

    // Opening writes nothing and opens no gesture.
    pumpFor (20);
    // Messages queued while the selector opened have had time to run, so any write or gesture made
    // by opening would show up here.
    EXPECT_EQ (gestures.countKind ("begin"), 0);
    EXPECT_EQ (manager.getValueText (ids::distanceGainAttCurve), "Linear");

    // Automation from another thread moves the selection without writing.
    std::thread automation ([&] { manager.setAttenuationCurve (ids::distanceGainAttCurve, AttenuationCurve::Off); });
    // The write happens off the message thread, so the combo box follows only once the update is
    // delivered; pumpUntil waits for that instead of checking at once.
    automation.join();
    EXPECT_TRUE (pumpUntil ([&] { return select.getComboBox().getText() == "Off"; }));
    EXPECT_EQ (gestures.countKind ("begin"), 0);

    // The user's choice goes through the link: both curves follow while "DistanceAttLink" is on.
    manager.setValue (ids::distanceAttLink, 1.0f);
    // Combo box ids are one above the item indices: id 1 is item 0, Cosine. Synchronous
    // notification makes the write happen before the checks below.
    select.getComboBox().setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (manager.getValueText (ids::distanceGainAttCurve), "Cosine");
    EXPECT_EQ (manager.getValueText (ids::distanceEqGainAttCurve), "Cosine");
    // The linked write to the Eq curve shares this one gesture: one begin and one end.
    EXPECT_EQ (gestures.countKind ("begin"), 1);
    EXPECT_EQ (gestures.countKind ("end"), 1);
}

TEST_F (DistanceAttViewsTest, OpeningTheSelectorsKeepsLinkedCurvesThatDiffer)
{
    // A restored state: link on, the two curves different.
    setCurve (ids::distanceGainAttCurve, AttenuationCurve::Cosine);
    setCurve (ids::distanceEqGainAttCurve, AttenuationCurve::Linear);
    manager.setValue (ids::distanceAttLink, 1.0f);
    const juce::String eqBefore ("Linear");
    ASSERT_EQ (manager.getValueText (ids::distanceEqGainAttCurve), eqBefore);

    const test::ParameterEventLog gestures (processor);
    {
        // Both selectors open on the restored state, and neither may pull the other curve to its
        // own value even though the link is on.
        DistanceAttSelectView gain (manager, ids::distanceGainAttCurve);
        DistanceAttSelectView eq (manager, ids::distanceEqGainAttCurve);
        gain.updateItems();
        eq.updateItems();
        pumpFor (30);
        EXPECT_EQ (eq.getComboBox().getText(), eqBefore);
    }
    // The selectors are destroyed by now; anything their destruction queued gets to run before the
    // parameters are read.
    pumpFor (20);
    EXPECT_EQ (manager.getValueText (ids::distanceGainAttCurve), "Cosine");
    EXPECT_EQ (manager.getValueText (ids::distanceEqGainAttCurve), eqBefore);
    // No begin means nothing was written while the selectors opened or closed.
    EXPECT_EQ (gestures.countKind ("begin"), 0);
}

TEST_F (DistanceAttViewsTest, PlotSpansTheRoomAndAsksTheManagerForEachPoint)
{
    setCurve (ids::distanceGainAttCurve, AttenuationCurve::Linear);
    manager.setAttenuationStart (ids::distanceGainAttStart, 1.0f);
    manager.setAttenuationEnd (ids::distanceGainAttEnd, 4.0f);
    // false makes the plot use the gain curve parameters; the Eq test below passes true.
    DistanceAttPlotView plot (manager, false);
    plot.setBounds (0, 0, 200, 100);

    // The x axis runs from distance 0 to this maximum, so the x values below are distances divided
    // by 5.196152.
    EXPECT_FLOAT_EQ (plot.getMaxDistance(), 5.196152f);
    // The curve path is built in unit coordinates: distance fraction across, level up.
    EXPECT_EQ (plot.getPlot().getCurvePath().getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 1.0f, 1.0f));
    // A linear curve from 1 to 4 gives level 1 up to the start, 0.5 at 2.5 (halfway from 1 to 4)
    // and 0 at the far edge.
    const std::pair<float, double> points[] = {
        {0.0f, 1.0}, {1.0f / 5.196152f, 1.0}, {2.5f / 5.196152f, 0.5}, {1.0f, 0.0}};
    for (const auto& [x, expected] : points)
        EXPECT_NEAR (plot.getAttenuationAt (x), expected, 1e-4) << "x " << x;

    // Start on the top edge, end on the curve.
    EXPECT_EQ (plot.getStartHandle().getBounds().getCentre(),
               juce::Point<int> (juce::roundToInt (200.0f / 5.196152f), 0));
    // The start above sits at 200 / 5.196152 ≈ 38.5, rounded to 38, at level 1. The end, at 4,
    // sits at 800 / 5.196152 ≈ 154, at level 0 on the bottom edge.
    EXPECT_EQ (plot.getEndHandle().getBounds().getCentre(),
               juce::Point<int> (juce::roundToInt (800.0f / 5.196152f), 100));

    // Beyond the plotted range the end handle is pinned to the right edge at the curve's end level;
    // an end of 0 puts it at the left edge.
    manager.setAttenuationEnd (ids::distanceGainAttEnd, 20.0f);
    EXPECT_EQ (plot.getEndHandle().getBounds().getCentreX(), 200);
    // The level at the right edge for a linear curve from 1 to 20 is 1 - (5.196152 - 1) / 19 ≈
    // 0.779, so the handle centre lies near y 22.
    EXPECT_NEAR (plot.getEndHandle().getBounds().getCentreY(), 100.0 * (1.0 - plot.getAttenuationAt (1.0f)), 1.0);

    // The image of a plot: the curve's fill is drawn under the line, nothing above it.
    juce::Image image (juce::Image::ARGB, 200, 100, true);
    {
        juce::Graphics g (image);
        plot.paintEntireComponent (g, true);
    }
    // The end is still 20. At x 150 the distance is 3.897, so the level is about 1 - 2.897 / 19 ≈
    // 0.85 and the line lies near y 15; y 5 is above it and y 95 below.
    EXPECT_EQ (image.getPixelAt (150, 5).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (150, 95).getAlpha(), 0);
}

TEST_F (DistanceAttViewsTest, HandlesHideWhileTheCurveIsOff)
{
    // true makes the plot follow the Eq curve, which the rest of this test switches off and on.
    DistanceAttPlotView plot (manager, true);
    plot.setBounds (0, 0, 200, 100);
    EXPECT_TRUE (plot.getStartHandle().isVisible());

    setCurve (ids::distanceEqGainAttCurve, AttenuationCurve::Off);
    EXPECT_FALSE (plot.getStartHandle().isVisible());
    EXPECT_FALSE (plot.getEndHandle().isVisible());
    // With the curve off, the level is 1 at every distance.
    for (const auto x : {0.0f, 0.5f, 1.0f})
        EXPECT_EQ (plot.getAttenuationAt (x), 1.0);

    setCurve (ids::distanceEqGainAttCurve, AttenuationCurve::Cosine);
    EXPECT_TRUE (plot.getStartHandle().isVisible());
    EXPECT_TRUE (plot.getEndHandle().isVisible());
}

// On a window of the shared display, so the events take the system's own path to the handles.
TEST_F (DistanceAttViewsTest, TheGainPlotIsPinkAndTheEqPlotBlue)
{
    // As the script gets them: by element type from the registry.
    juce::OpenGLContext openGLContext;
    // The context hands each factory the manager, the processor and an OpenGL context.
    NativeViewContext context{&manager, processor, openGLContext};
    setCurve (ids::distanceGainAttCurve, AttenuationCurve::Linear);
    setCurve (ids::distanceEqGainAttCurve, AttenuationCurve::Linear);

    struct Case
    {
        const char* type;
        const char* handlePicture;
        int handlePictureSize;
        bool pink;
    };
    const Case cases[]{
        {"DistanceGainAttPlotView", BinaryData::AttenHandlePink_png, BinaryData::AttenHandlePink_pngSize, true},
        {"DistanceEqGainAttPlotView", BinaryData::AttenHandleBlue_png, BinaryData::AttenHandleBlue_pngSize, false}};
    for (const auto& c : cases)
    {
        // Views are found by their registered type name; the factory returns a pair whose first
        // member is the view.
        const auto type = std::find_if (getNativeViewTypes().begin(),
                                        getNativeViewTypes().end(),
                                        [&] (const NativeViewType& t) { return juce::String (t.name) == c.type; });
        ASSERT_NE (type, getNativeViewTypes().end()) << c.type;
        auto views = type->factory (context);
        auto* plot = dynamic_cast<DistanceAttPlotView*> (views.first.get());
        ASSERT_NE (plot, nullptr) << c.type;
        plot->setBounds (0, 0, 200, 100);

        // ImageCache gives back the same image for the same data, so this matches each handle's
        // picture against the expected asset.
        const auto handlePicture = juce::ImageCache::getFromMemory (c.handlePicture, c.handlePictureSize);
        for (auto* handle : {&plot->getStartHandle(), &plot->getEndHandle()})
            EXPECT_EQ (dynamic_cast<juce::ImageComponent&> (*handle).getImage(), handlePicture) << c.type;

        // The curve, its fill and the handles: reddish pink, or blue.
        juce::Image image (juce::Image::ARGB, 200, 100, true);
        {
            juce::Graphics g (image);
            plot->paintEntireComponent (g, false);
        }
        // Only pixels at least half opaque count. A pixel is pink when its red exceeds its blue by
        // more than 30 and blue in the reverse case, so neutral pixels count as neither.
        int pink = 0, blue = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto colour = image.getPixelAt (x, y);
                if (colour.getAlpha() < 128)
                    continue;
                pink += colour.getRed() > colour.getBlue() + 30 ? 1 : 0;
                blue += colour.getBlue() > colour.getRed() + 30 ? 1 : 0;
            }
        // The plot must show more than 100 pixels of its own colour and none of the other.
        EXPECT_GT (c.pink ? pink : blue, 100) << c.type;
        EXPECT_EQ (c.pink ? blue : pink, 0) << c.type;
    }
}

class DistanceAttPlotOnScreen : public DistanceAttViewsTest
{
protected:
    // The handler is installed before any window reaches the desktop; the base fixture has no
    // setup of its own to call.
    void SetUp() override { installHostXErrorHandler(); }
};

TEST_F (DistanceAttPlotOnScreen, DraggingAHandleMovesItsDistanceThroughTheLink)
{
    // An end of 10 leaves the start room to move right without reaching it.
    manager.setAttenuationEnd (ids::distanceGainAttEnd, 10.0f);
    manager.setAttenuationStart (ids::distanceGainAttStart, 0.5f);
    DistanceAttPlotView plot (manager, false);
    plot.setBounds (0, 0, 200, 100);
    plot.addToDesktop (0);
    plot.setVisible (true);

    // 100 pixels right is 3.3 in distance; so is 100 up.
    drag (plot, plot.getStartHandle(), 100, 0);
    // 0.5 + 3.3 = 3.8.
    EXPECT_NEAR (manager.getValue (ids::distanceGainAttStart), 3.8f, 1e-4f);
    // Dragging up also raises the distance: 30 pixels is 0.99, so 3.8 + 0.99 = 4.79.
    drag (plot, plot.getStartHandle(), 0, -30);
    EXPECT_NEAR (manager.getValue (ids::distanceGainAttStart), 4.79f, 1e-4f);

    // Past the end the start stops just below it; with the link on the other variant follows.
    manager.setAttenuationStart (ids::distanceGainAttStart, 1.0f);
    manager.setAttenuationEnd (ids::distanceGainAttEnd, 3.0f);
    manager.setValue (ids::distanceAttLink, 1.0f);
    // 200 pixels would carry the start far past an end of 3.
    drag (plot, plot.getStartHandle(), 200, 0);
    const auto end = manager.getValue (ids::distanceGainAttEnd);
    // Just below means the end minus 0.0001, checked here to within 1e-5.
    EXPECT_NEAR (manager.getValue (ids::distanceGainAttStart), end - 0.0001f, 1e-5f);
    // The link carries the clamped start over to the Eq variant.
    EXPECT_NEAR (manager.getValue (ids::distanceEqGainAttStart), manager.getValue (ids::distanceGainAttStart), 1e-4f);
}
