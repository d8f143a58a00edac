/*
 * Tests the link switch, which flips a boolean parameter in one begin/set/end gesture and updates
 * its on/off picture only when a timer poll reads the parameter back. They also test two
 * subclasses that act on each toggle: the scale link keeps the three Width/Height/Depth links
 * consistent and syncs the linked scales, and the distance-attenuation link copies the gain
 * attenuation to the EQ shelf when switched on. Each test builds a real processor, and its
 * parameter event log records every begin, set and end. A switch gets its parameter id from
 * setParameterId or, at its first paint, from the "paramId" property, and that first paint also
 * starts the poll.
 */
#include "ui/LinkSwitch.h"

#include "PeerMouse.h"
#include "core/ApvtsManager.h"
#include "core/ParameterIds.h"
#include "plugin/DodarirAudioProcessor.h"
#include "support/MessageLoop.h"
#include "support/ParameterEventLog.h"
#include "support/ScreenGrabber.h"
#include "ui/DistanceAttLinkSwitch.h"
#include "ui/ScaleLinkSwitch.h"

#include <BinaryData.h>
#include <array>
#include <functional>
#include <gtest/gtest.h>

using namespace zozavodi;
namespace ids = zozavodi::ParameterIds;

namespace
{
// The tests compare the switch's picture with these two images using juce::Image equality, which
// matches when both share the same cached pixel data.
juce::Image linkOnImage()
{
    return juce::ImageCache::getFromMemory (BinaryData::LinkOn_png, BinaryData::LinkOn_pngSize);
}
juce::Image linkOffImage()
{
    return juce::ImageCache::getFromMemory (BinaryData::LinkOff_png, BinaryData::LinkOff_pngSize);
}

void paintOnce (juce::Component& component)
{
    // Both sides are at least one pixel, so a switch that was never sized, like those in the
    // unknown-id loop, still goes through a real paint.
    juce::Image image (
        juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    // This is a full paint, which is what makes the switch read its "paramId" property and start
    // its timer.
    component.paintEntireComponent (g, true);
}

// Records what the base switch tells its subclasses.
class ProbeSwitch : public LinkSwitch
{
public:
    using LinkSwitch::LinkSwitch;
    // The test expects one entry per toggle, in order: {true, false} after toggling on and then
    // off.
    void onLinkToggled (bool isOn) override { toggles.push_back (isOn); }
    std::vector<bool> toggles;
};

class LinkSwitchTest : public ::testing::Test
{
protected:
    // A fresh processor for each test, so the link and scale parameters start from their defaults.
    DodarirAudioProcessor processor;
    ApvtsManager& manager = *processor.getApvtsManager();
    // The log is built after the manager, and it records the events of this processor's parameters
    // as strings such as "begin WidthHeightLink".
    test::ParameterEventLog log{processor};
};
} // namespace

TEST_F (LinkSwitchTest, ToggleFlipsTheParameterInOneGestureAndThePictureFollows)
{
    ProbeSwitch link (manager);
    link.setParameterId (ids::widthHeightLink);
    link.setSize (40, 40);
    EXPECT_EQ (link.getImageComponent().getImage(), linkOffImage());
    EXPECT_EQ (link.getImageComponent().getBounds(), juce::Rectangle<int> (0, 0, 40, 40));

    // The parameter changes at once, inside its own gesture, but the picture does not change until
    // a poll runs.
    link.toggle();
    EXPECT_TRUE (manager.getBoolValue (ids::widthHeightLink));
    EXPECT_EQ (log.events,
               (std::vector<std::string>{"begin WidthHeightLink", "set WidthHeightLink", "end WidthHeightLink"}));
    // The picture waits for the poll.
    EXPECT_EQ (link.getImageComponent().getImage(), linkOffImage());
    // Calling timerCallback directly runs one poll without the message loop or a running timer.
    link.timerCallback();
    EXPECT_EQ (link.getImageComponent().getImage(), linkOnImage());

    link.toggle();
    link.timerCallback();
    EXPECT_FALSE (manager.getBoolValue (ids::widthHeightLink));
    EXPECT_EQ (link.getImageComponent().getImage(), linkOffImage());
    EXPECT_EQ (link.toggles, (std::vector<bool>{true, false}));
    EXPECT_TRUE (log.everySetIsFramed());
}

TEST_F (LinkSwitchTest, FirstPaintReadsTheScriptsParameterIdAndStartsThePoll)
{
    ProbeSwitch link (manager);
    link.setSize (40, 40);
    link.setProperty ("paramId", "HeightDepthLink");
    // Setting the property alone reads nothing: there is no id and no timer until the first paint.
    EXPECT_FALSE (link.isTimerRunning());
    EXPECT_TRUE (link.getParameterId().isEmpty());

    paintOnce (link);
    EXPECT_TRUE (link.isTimerRunning());
    EXPECT_EQ (link.getParameterId(), "HeightDepthLink");

    // The poll shows a change made elsewhere, such as by automation.
    manager.setBoolValue (ids::heightDepthLink, true);
    // pumpUntil runs the message loop until the timer's poll picks up the change made directly on
    // the manager.
    EXPECT_TRUE (pumpUntil ([&] { return link.getImageComponent().isOn(); }));
}

TEST_F (LinkSwitchTest, AnIdThatNamesNoParameterDoesNothing)
{
    for (const auto* id : {"", "NoSuchLink"})
    {
        ScaleLinkSwitch link (manager);
        link.setProperty ("paramId", id);
        paintOnce (link);
        // Width is moved and the log cleared, so any write a toggle makes afterwards, even a scale
        // sync, would appear in the log.
        manager.setValueNotifyingHost (ids::width, 0.25f);
        log.clear();

        link.toggle();
        link.timerCallback();
        EXPECT_TRUE (log.events.empty()) << "id '" << id << "'";
        EXPECT_FALSE (link.getImageComponent().isOn());
        // No link parameter was turned on, whether the id was empty or named no parameter.
        EXPECT_EQ (manager.getNumScaleLinks(), 0);
    }
}

namespace
{
struct ScaleLinkCase
{
    const char* name;
    std::array<bool, 3> linksBefore; // WidthHeight, HeightDepth, DepthWidth
    const char* toggled;
    std::array<bool, 3> linksAfter;
    // These are the expected normalised values after the toggle. For example, turning on
    // Height-Depth alone copies Depth to Height, giving 0.25, 0.75 and 0.75.
    std::array<float, 3> scalesAfter; // normalised Width, Height, Depth
};
} // namespace

TEST_F (LinkSwitchTest, ScaleLinksNeverStayAtTwoAndLinkedScalesAgree)
{
    const char* linkIds[]{ids::widthHeightLink, ids::heightDepthLink, ids::depthWidthLink};
    const char* scaleIds[]{ids::width, ids::height, ids::depth};
    // Before each case Width, Height and Depth are 0.25, 0.5 and 0.75 (normalised).
    const ScaleLinkCase cases[]{
        {"first link on copies Width to Height",
         {false, false, false},
         ids::widthHeightLink,
         {true, false, false},
         {0.25f, 0.25f, 0.75f}},
        {"Height-Depth alone copies Depth to Height",
         {false, false, false},
         ids::heightDepthLink,
         {false, true, false},
         {0.25f, 0.75f, 0.75f}},
        {"Depth-Width alone copies Width to Depth",
         {false, false, false},
         ids::depthWidthLink,
         {false, false, true},
         {0.25f, 0.5f, 0.25f}},
        {"second link on turns all on, all equal Width",
         {true, false, false},
         ids::heightDepthLink,
         {true, true, true},
         {0.25f, 0.25f, 0.25f}},
        {"second link on from Height-Depth",
         {false, true, false},
         ids::depthWidthLink,
         {true, true, true},
         {0.25f, 0.25f, 0.25f}},
        {"one of three off turns all off, scales kept",
         {true, true, true},
         ids::heightDepthLink,
         {false, false, false},
         {0.25f, 0.5f, 0.75f}},
        {"the only link off synchronises nothing",
         {true, false, false},
         ids::widthHeightLink,
         {false, false, false},
         {0.25f, 0.5f, 0.75f}},
    };

    for (const auto& c : cases)
    {
        // The links are set first and the scales after, so each case starts from 0.25, 0.5 and
        // 0.75 whatever the link writes did.
        for (size_t i = 0; i < 3; ++i)
            manager.setBoolValue (linkIds[i], c.linksBefore[i]);
        manager.setValueNotifyingHost (ids::width, 0.25f);
        manager.setValueNotifyingHost (ids::height, 0.5f);
        manager.setValueNotifyingHost (ids::depth, 0.75f);
        log.clear();

        // A new switch for each case, given its id directly, so it needs no paint.
        ScaleLinkSwitch link (manager);
        link.setParameterId (c.toggled);
        link.toggle();

        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ (manager.getBoolValue (linkIds[i]), c.linksAfter[i]) << c.name << ": " << linkIds[i];
            // Exact equality holds because 0.25, 0.5 and 0.75 are exact in float.
            EXPECT_EQ (manager.getNormalisedValue (scaleIds[i]), c.scalesAfter[i]) << c.name << ": " << scaleIds[i];
        }
        // Every sync write, as well as the link's own write, must sit inside a begin/end pair.
        EXPECT_TRUE (log.everySetIsFramed()) << c.name;
    }
}

TEST_F (LinkSwitchTest, DistanceAttLinkOnCopiesTheGainAttenuationToTheShelfOffCopiesNothing)
{
    // Values whose normalised form is exact, so the copy can be compared exactly.
    manager.setValueNotifyingHost (ids::distanceGainAttCurve, 0.5f); // Linear
    manager.setValueNotifyingHost (ids::distanceGainAttStart, 0.5f);
    manager.setValueNotifyingHost (ids::distanceGainAttEnd, 0.75f);
    ASSERT_EQ (manager.getValueText (ids::distanceGainAttCurve), "Linear");
    ASSERT_NE (manager.getValueText (ids::distanceEqGainAttCurve), "Linear");
    // Each pair maps a gain attenuation parameter to the EQ shelf parameter it is copied to.
    const std::pair<const char*, const char*> pairs[]{{ids::distanceGainAttCurve, ids::distanceEqGainAttCurve},
                                                      {ids::distanceGainAttStart, ids::distanceEqGainAttStart},
                                                      {ids::distanceGainAttEnd, ids::distanceEqGainAttEnd}};
    log.clear();

    // Built as the script builds it, without a "paramId".
    DistanceAttLinkSwitch link (manager);
    link.setSize (30, 30);
    paintOnce (link);
    link.toggle();
    EXPECT_TRUE (manager.getBoolValue (ids::distanceAttLink));
    for (const auto& [gain, eq] : pairs)
    {
        EXPECT_EQ (manager.getNormalisedValue (eq), manager.getNormalisedValue (gain)) << eq;
        // Each EQ parameter is written in exactly one gesture of its own.
        EXPECT_EQ (log.count (std::string ("begin ") + eq), 1) << eq;
    }
    EXPECT_EQ (log.count ("set DistanceAttLink"), 1);
    EXPECT_TRUE (log.everySetIsFramed());

    // The gain moves on its own (a plain write bypasses the link); switching off copies nothing.
    manager.setValueNotifyingHost (ids::distanceGainAttStart, 0.25f);
    const auto eqStart = manager.getNormalisedValue (ids::distanceEqGainAttStart);
    log.clear();
    link.toggle();
    EXPECT_FALSE (manager.getBoolValue (ids::distanceAttLink));
    EXPECT_EQ (manager.getNormalisedValue (ids::distanceEqGainAttStart), eqStart);
    // Switching off produces only the link's own three events.
    EXPECT_EQ (log.events,
               (std::vector<std::string>{"begin DistanceAttLink", "set DistanceAttLink", "end DistanceAttLink"}));
}

// On a window of the shared display, so the press takes the system's path to the picture.
class LinkSwitchOnScreen : public LinkSwitchTest
{
protected:
    // Installs the X error handler that the shared-display tests need before they open a window.
    void SetUp() override { installHostXErrorHandler(); }
};

TEST_F (LinkSwitchOnScreen, EachPressTogglesOnceWhateverTheModifiers)
{
    DistanceAttLinkSwitch link (manager);
    link.setBounds (0, 0, 60, 60);
    // A desktop window gives the switch a peer, so the PeerMouse presses arrive through the
    // system's event path.
    link.addToDesktop (0);
    link.setVisible (true);
    ASSERT_NE (link.getPeer(), nullptr);
    test::PeerMouse mouse (link);
    const auto centre = mouse.centreOf (link);

    // The toggle happens at the press; holding and letting go add nothing.
    mouse.press (centre);
    EXPECT_TRUE (manager.getBoolValue (ids::distanceAttLink));
    // The button is held for 50 ms before release, to show that holding it adds no second toggle.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    mouse.release();
    EXPECT_TRUE (manager.getBoolValue (ids::distanceAttLink));
    // The window's first paint started the poll, so the picture follows.
    EXPECT_TRUE (pumpUntil ([&] { return link.getImageComponent().isOn(); }));

    // A double click is two presses.
    mouse.click (centre);
    mouse.click (centre);
    // The switch starts on, and two clicks turn it off and then on again, so it ends on.
    EXPECT_TRUE (manager.getBoolValue (ids::distanceAttLink));

    // With Ctrl or Shift held, a click still toggles exactly once.
    mouse.click (centre, juce::ModifierKeys::ctrlModifier);
    EXPECT_FALSE (manager.getBoolValue (ids::distanceAttLink));
    mouse.click (centre, juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE (manager.getBoolValue (ids::distanceAttLink));
    EXPECT_TRUE (pumpUntil ([&] { return link.getImageComponent().isOn(); }));
    EXPECT_TRUE (log.everySetIsFramed());
}
