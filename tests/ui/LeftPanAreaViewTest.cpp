/*
 * Tests the left pan area view built on the manager of a DodarirAudioProcessor. The view must
 * rebuild its source, loudspeaker and ambisonic layers when channel configurations change. It must
 * place its icons from the manager's derived positions when its timer fires. It must turn mouse
 * drags and wheel moves into parameter changes framed as host gestures. Most tests call
 * rebuildSources, rebuildSpeakers and timerCallback directly, while the on-screen fixture routes
 * real events through the window's peer so hit-testing decides which icon a press lands on.
 */
#include "ui/LeftPanAreaView.h"

#include "core/ApvtsManager.h"
#include "core/ChannelConfigs.h"
#include "core/ParameterIds.h"
#include "plugin/DodarirAudioProcessor.h"
#include "support/MessageLoop.h"
#include "support/ParameterEventLog.h"
#include "support/ScreenGrabber.h"
#include "ui/NativeViewRegistry.h"

#include <BinaryData.h>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace zozavodi;
namespace ids = zozavodi::ParameterIds;

namespace
{
// Used both to turn the loudspeaker azimuths from degrees into radians and to write the yaw values
// in radians.
constexpr double pi = 3.141592653589793;
// Every expected pixel centre and icon size below is worked out for a 300 pixel square, so
// changing this changes all of them.
constexpr int viewSize = 300;

// ImageCache hands back the same shared image for the same data, which is what lets the tests
// compare pictures with ==.
juce::Image picture (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

// Reports only the component's own click flag; the flag for its children is read but ignored.
bool takesClicks (const juce::Component& component)
{
    bool self = false, children = false;
    component.getInterceptsMouseClicks (self, children);
    return self;
}

// Where a component's centre is drawn in its parent, its transform included.
juce::Point<float> drawnCentre (const juce::Component& component)
{
    // Bounds are in the parent's space, so the transform is applied to the centre after it is
    // taken, not to the local bounds.
    return component.getBounds().toFloat().getCentre().transformedBy (component.getTransform());
}

// Each test gets a fresh processor, so parameter values set in one test never carry into the next.
class LeftPanAreaViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both input (0) and output (1) start as stereo, so every view built here begins with two
        // sources and two loudspeakers.
        manager.setChannelConfig (0, ChannelConfigId::stereo);
        manager.setChannelConfig (1, ChannelConfigId::stereo);
        ASSERT_EQ (manager.getCurrentChannelConfig (0), ChannelConfigId::stereo);
    }

    // The source positions are derived on later turns of the message loop.
    bool waitForSourcePositions (const std::vector<std::pair<double, double>>& expected)
    {
        return pumpUntil (
            [&]
            {
                std::vector<Position3D> positions;
                manager.getSourcePositions (positions);
                // A count mismatch fails at once, so an expected list of the wrong length can
                // never match.
                if (positions.size() != expected.size())
                    return false;
                // Only x and y are compared and z is ignored; the 1e-4 tolerance absorbs float
                // rounding of values such as 0.8660254.
                for (size_t i = 0; i < positions.size(); ++i)
                    if (std::abs (positions[i].x - expected[i].first) > 1e-4 ||
                        std::abs (positions[i].y - expected[i].second) > 1e-4)
                        return false;
                return true;
            });
    }

    DodarirAudioProcessor processor;
    // Members are initialised in order, so the processor must be declared before this reference
    // into it.
    ApvtsManager& manager = *processor.getApvtsManager();
};
} // namespace

TEST_F (LeftPanAreaViewTest, LayersAreRebuiltWhenAConfigurationParameterChanges)
{
    LeftPanAreaView view (manager);
    view.setBounds (0, 0, viewSize, viewSize);
    EXPECT_TRUE (view.isTimerRunning());
    // Integer division: 1000 / 30 gives a 33 ms interval, about 30 frames a second.
    EXPECT_EQ (view.getTimerInterval(), 1000 / 30);

    struct Case
    {
        int io, configId, expectedIcons;
        bool headphone;
    };
    // The rows run in order against one view, so the last row returns the output to stereo, and
    // each row depends on the one before.
    const Case cases[] = {
        {0, ChannelConfigId::monoInput, 1, false},
        {0, ChannelConfigId::stereo, 2, false},
        {1, ChannelConfigId::monoOutput, 1, false},
        {1, ChannelConfigId::binaural, 1, true},
        {1, ChannelConfigId::stereo, 2, false},
    };
    for (const auto& c : cases)
    {
        // Set on the message thread, the change rebuilds the layers before this call returns, so
        // they are read below without pumping the loop.
        manager.setChannelConfig (c.io, c.configId);
        ASSERT_EQ (manager.getCurrentChannelConfig (c.io), c.configId);
        // The layers are fetched again each round because a rebuild may replace them.
        auto* sources = view.getSourceLayer();
        auto* speakers = view.getSpeakerLayer();
        ASSERT_NE (sources, nullptr);
        ASSERT_NE (speakers, nullptr);
        if (c.io == 0)
        {
            EXPECT_EQ (sources->getNumSources(), c.expectedIcons) << c.configId;
        }
        else
        {
            EXPECT_EQ (speakers->getConfigId(), c.configId);
            ASSERT_EQ (speakers->getNumSpeakers(), c.expectedIcons) << c.configId;
            EXPECT_EQ (speakers->getSpeaker (0).isHeadphone(), c.headphone) << c.configId;
        }
        // The loudspeakers stay at the back whichever layer was rebuilt last.
        EXPECT_EQ (view.getIndexOfChildComponent (speakers), 0);
        EXPECT_EQ (view.getIndexOfChildComponent (sources), 1);
        // Both layers cover the whole view, so their icons share one coordinate space.
        EXPECT_EQ (sources->getBounds(), view.getLocalBounds());
        EXPECT_EQ (speakers->getBounds(), view.getLocalBounds());
    }
}

TEST_F (LeftPanAreaViewTest, EveryConfigurationBuildsItsIconsAndNoneCrashes)
{
    LeftPanAreaView view (manager);
    view.setBounds (0, 0, viewSize, viewSize);

    struct Case
    {
        int configId;
        int sources;  // -1: the ambisonic picture instead
        int speakers; // -1: no loudspeaker layer
    };
    // Invalid and out-of-range ids build empty layers rather than failing; ambisonic ids replace
    // the source layer with the picture and remove the loudspeaker layer.
    const Case cases[] = {
        {ChannelConfigId::invalid, 0, 0},
        {100, 0, 0},
        {ChannelConfigId::monoInput, 1, 1},
        {ChannelConfigId::binaural, 2, 1},
        {11, 6, 6},
        {ChannelConfigId::cube, 8, 8},
        {30, 11, 11},
        {47, 24, 24},
        {ChannelConfigId::firstFuMa, -1, -1},
        {ChannelConfigId::lastAmbisonic, -1, -1},
        {ChannelConfigId::stereo, 2, 2},
    };
    for (const auto& c : cases)
    {
        // Both layers are rebuilt from the same id, while the manager keeps its stereo positions.
        // The timer call then places icons whose count need not match those positions.
        view.rebuildSources (c.configId);
        view.rebuildSpeakers (c.configId);
        view.timerCallback();

        if (c.sources < 0)
        {
            EXPECT_EQ (view.getSourceLayer(), nullptr) << c.configId;
            ASSERT_NE (view.getAmbisonicLayer(), nullptr) << c.configId;
            EXPECT_TRUE (view.getAmbisonicLayer()->isVisible());
        }
        else
        {
            EXPECT_EQ (view.getAmbisonicLayer(), nullptr) << c.configId;
            ASSERT_NE (view.getSourceLayer(), nullptr) << c.configId;
            EXPECT_EQ (view.getSourceLayer()->getNumSources(), c.sources) << c.configId;
            // The handle lies below the sources.
            EXPECT_EQ (view.getSourceLayer()->getIndexOfChildComponent (&view.getSourceLayer()->getHandle()), 0);
        }

        if (c.speakers < 0)
        {
            EXPECT_EQ (view.getSpeakerLayer(), nullptr) << c.configId;
        }
        else
        {
            ASSERT_NE (view.getSpeakerLayer(), nullptr) << c.configId;
            EXPECT_EQ (view.getSpeakerLayer()->getNumSpeakers(), c.speakers) << c.configId;
        }
        // The count is one for the loudspeaker layer when it exists, plus one for either the
        // source layer or the ambisonic layer. For example, stereo gives 1 + 1 = 2 and an
        // ambisonic id gives 0 + 1 = 1.
        EXPECT_EQ (view.getNumChildComponents(), (c.speakers < 0 ? 0 : 1) + 1) << c.configId;
    }
}

TEST_F (LeftPanAreaViewTest, IconsShowTheirLoudspeakersPicture)
{
    using namespace BinaryData;
    const auto upper = picture (LeftPanAreaSpeaker_Upper_png, LeftPanAreaSpeaker_Upper_pngSize);
    const auto middle = picture (LeftPanAreaSpeaker_Middle_png, LeftPanAreaSpeaker_Middle_pngSize);
    const auto lower = picture (LeftPanAreaSpeaker_Lower_png, LeftPanAreaSpeaker_Lower_pngSize);
    const auto top = picture (LeftPanAreaTopSpeaker_png, LeftPanAreaTopSpeaker_pngSize);
    // Keys 56, 57, 999 and -1 must give a null image. The others map to one of the four
    // loudspeaker pictures.
    const std::pair<int, juce::Image> speakerCases[] = {
        {2, middle},
        {3, middle},
        {10, middle},
        {31, upper},
        {46, upper},
        {27, lower},
        {53, lower},
        {39, top},
        {56, {}},
        {57, {}},
        {999, {}},
        {-1, {}},
    };
    for (const auto& [key, expected] : speakerCases)
    {
        EXPECT_TRUE (SpeakerComponent::getImageFor (key, false) == expected) << key;
        // Building a speaker must work even for keys without a picture, and no speaker takes
        // clicks.
        SpeakerComponent speaker (0.0f, key, false);
        EXPECT_FALSE (takesClicks (speaker)) << key;
    }
    // With the headphone flag, the key plays no part: even -1 gives the headphone picture.
    EXPECT_TRUE (SpeakerComponent::getImageFor (2, true) == picture (Headphone_png, Headphone_pngSize));
    EXPECT_TRUE (SpeakerComponent::getImageFor (-1, true) == picture (Headphone_png, Headphone_pngSize));

    const std::pair<int, juce::Image> sourceCases[] = {
        {0, picture (ChannelSource_L_png, ChannelSource_L_pngSize)},
        {13, picture (ChannelSource_L_png, ChannelSource_L_pngSize)},
        {10, picture (ChannelSource_C_png, ChannelSource_C_pngSize)},
        {25, picture (ChannelSource_Lw_png, ChannelSource_Lw_pngSize)},
        {39, picture (ChannelSource_Top_png, ChannelSource_Top_pngSize)},
        {52, picture (ChannelSource_TB_png, ChannelSource_TB_pngSize)},
        {56, {}},
        {999, {}},
    };
    for (const auto& [key, expected] : sourceCases)
    {
        EXPECT_TRUE (ChannelSourceComponent::getImageForChannelType (key) == expected) << key;
        // A source with a picture scales it to 36 by 36, while one without keeps an invalid image.
        ChannelSourceComponent source (key);
        if (expected.isValid())
            EXPECT_EQ (source.getImage().getBounds(), juce::Rectangle<int> (0, 0, 36, 36)) << key;
        else
            EXPECT_FALSE (source.getImage().isValid()) << key;
    }
}

TEST_F (LeftPanAreaViewTest, LoudspeakersSitAtTheirRoomPositionsTurnedByTheirAzimuth)
{
    LeftPanAreaView view (manager);
    view.setBounds (0, 0, viewSize, viewSize);

    struct Expected
    {
        int configId, index;
        juce::Point<float> centre;
        double azimuthDegrees;
    };
    // At 300 pixels the unit circle spans 100 pixels around the centre (150, 150).
    const Expected cases[] = {
        {ChannelConfigId::stereo, 0, {125.0f, 106.7f}, -30.0},
        {ChannelConfigId::stereo, 1, {175.0f, 106.7f}, 30.0},
        {ChannelConfigId::monoOutput, 0, {150.0f, 100.0f}, 0.0},
        {ChannelConfigId::cube, 0, {121.1f, 121.1f}, -45.0},
        {ChannelConfigId::cube, 7, {178.9f, 178.9f}, 135.0},
        {11, 3, {150.0f, 150.0f}, 0.0}, // the LFE: placed, but shown empty
        {9, 3, {103.0f, 167.1f}, -110.0},
    };
    // The unit circle has a 50 pixel radius here. Stereo left at -30 degrees gives x = 150 - 50 ×
    // 0.5 = 125 and y = 150 - 50 × 0.866 = 106.7. Config 9, index 3 at -110 degrees gives 150 -
    // 47.0 = 103.0 and 150 + 17.1 = 167.1. The cube corners sit 28.9 pixels off the centre on each
    // axis.
    for (const auto& c : cases)
    {
        view.rebuildSpeakers (c.configId);
        auto& speaker = view.getSpeakerLayer()->getSpeaker (c.index);
        // A loudspeaker icon is a tenth of the view, 30 pixels at 300 and 60 at 600.
        EXPECT_EQ (speaker.getWidth(), 30);
        EXPECT_EQ (speaker.getHeight(), 30);
        EXPECT_NEAR (drawnCentre (speaker).x, c.centre.x, 1.0f) << c.configId << "/" << c.index;
        EXPECT_NEAR (drawnCentre (speaker).y, c.centre.y, 1.0f) << c.configId << "/" << c.index;

        // The icon's upward direction points away from the listener: clockwise for the right.
        const auto angle = c.azimuthDegrees * pi / 180.0;
        // With the translation removed, the transform only rotates, so the up vector (0, -1) lands
        // on (sin θ, -cos θ). At 30 degrees that is (0.5, -0.866), leaning right, which is
        // clockwise on a screen whose y runs down.
        float upX = 0.0f, upY = -1.0f;
        speaker.getTransform().withAbsoluteTranslation (0.0f, 0.0f).transformPoint (upX, upY);
        EXPECT_NEAR (upX, std::sin (angle), 1e-3) << c.configId << "/" << c.index;
        EXPECT_NEAR (upY, -std::cos (angle), 1e-3) << c.configId << "/" << c.index;
    }

    // Higher loudspeakers are in front of lower ones, whatever their channel order.
    for (const auto configId : {ChannelConfigId::cube, 24, 47})
    {
        view.rebuildSpeakers (configId);
        const auto positions = getSpeakerPositions (configId);
        auto* layer = view.getSpeakerLayer();
        // A z above 0.01 counts as upper (2), below -0.01 as lower (0), and anything between as
        // middle (1). Speakers in the same band may be in any order.
        const auto band = [] (double z) { return z > 0.01 ? 2 : (z < -0.01 ? 0 : 1); };
        // Every ordered pair is checked; a higher child index is painted later and so lies in
        // front.
        for (int a = 0; a < layer->getNumSpeakers(); ++a)
            for (int b = 0; b < layer->getNumSpeakers(); ++b)
                if (band (positions[static_cast<size_t> (a)].z) > band (positions[static_cast<size_t> (b)].z))
                    EXPECT_GT (layer->getIndexOfChildComponent (&layer->getSpeaker (a)),
                               layer->getIndexOfChildComponent (&layer->getSpeaker (b)))
                        << configId << ": " << a << " over " << b;
    }

    // The headphone: 13 % of the view, a little above the middle.
    view.rebuildSpeakers (ChannelConfigId::binaural);
    auto& headphone = view.getSpeakerLayer()->getSpeaker (0);
    // 13 % of 300 is 39. The drawn centre at 139.5 is 10.5 pixels above the view's centre.
    EXPECT_EQ (headphone.getBounds().getWidth(), 39);
    EXPECT_NEAR (drawnCentre (headphone).x, 150.0f, 1.0f);
    EXPECT_NEAR (drawnCentre (headphone).y, 139.5f, 1.0f);

    // A new size lays the loudspeakers out again.
    view.rebuildSpeakers (ChannelConfigId::stereo);
    view.setBounds (0, 0, 600, 600);
    // Doubling the view doubles the scale to 100 pixels per unit, so the right loudspeaker at x =
    // 0.5 lands at 300 + 50 = 350.
    EXPECT_EQ (view.getSpeakerLayer()->getSpeaker (1).getWidth(), 60);
    EXPECT_NEAR (drawnCentre (view.getSpeakerLayer()->getSpeaker (1)).x, 350.0f, 1.0f);
}

TEST_F (LeftPanAreaViewTest, SourcesShowTheDerivedPositionsAndTheHandleTheGroupOffset)
{
    LeftPanAreaView view (manager);
    view.setBounds (0, 0, viewSize, viewSize);

    struct Case
    {
        float x, y, z;
        std::vector<std::pair<double, double>> room; // the derived positions, clamped to the room
        std::vector<juce::Point<int>> sourceCentres;
        juce::Point<int> handleCentre;
    };
    // At 50 pixels per unit and y up, offset (1.5, -1) moves the left source to (1.0, -0.134),
    // drawn at (200, 157), and the handle to (225, 200). Offset (3, 3) would put the left source
    // at y = 3.866, so it is held at 3 and drawn at y = 0.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, {{-0.5, 0.8660254}, {0.5, 0.8660254}}, {{125, 107}, {175, 107}}, {150, 150}},
        // Height is not shown.
        {1.5f, -1.0f, 2.0f, {{1.0, -0.1339746}, {2.0, -0.1339746}}, {{200, 157}, {250, 157}}, {225, 200}},
        // The right source is held at the wall, the handle is not.
        {3.0f, 3.0f, 0.0f, {{2.5, 3.0}, {3.0, 3.0}}, {{275, 0}, {300, 0}}, {300, 0}},
        {-3.0f, -3.0f, -3.0f, {{-3.0, -2.1339746}, {-2.5, -2.1339746}}, {{0, 257}, {25, 257}}, {0, 300}},
    };
    for (const auto& c : cases)
    {
        manager.setValue (ids::x, c.x);
        manager.setValue (ids::y, c.y);
        manager.setValue (ids::z, c.z);
        ASSERT_TRUE (waitForSourcePositions (c.room)) << c.x << ", " << c.y;
        // Icons move only when the timer fires, so this call is what applies the new positions.
        view.timerCallback();

        auto* layer = view.getSourceLayer();
        ASSERT_EQ (layer->getNumSources(), 2);
        for (int i = 0; i < 2; ++i)
        {
            // Centres are integer points, so a centre such as 106.7 is rounded to 107.
            EXPECT_EQ (layer->getSource (i).getBounds().getCentre(), c.sourceCentres[static_cast<size_t> (i)])
                << c.x << ", " << c.y << " source " << i;
            EXPECT_EQ (layer->getSource (i).getWidth(), 30);
        }
        EXPECT_EQ (layer->getHandle().getBounds().getCentre(), c.handleCentre) << c.x << ", " << c.y;
        EXPECT_EQ (layer->getHandle().getWidth(), 30);
    }
}

TEST_F (LeftPanAreaViewTest, PositionsThatDoNotMatchTheSourcesAreSkipped)
{
    // Waiting first means the view's constructor already finds the two stereo positions.
    ASSERT_TRUE (waitForSourcePositions ({{-0.5, 0.8660254}, {0.5, 0.8660254}}));
    LeftPanAreaView view (manager);
    view.setBounds (0, 0, viewSize, viewSize);

    // More sources than positions: the two that have one are placed at once, the rest hide
    // until they have one.
    view.rebuildSources (ChannelConfigId::cube);
    auto* layer = view.getSourceLayer();
    // Only positions 0 and 1 exist while the manager stays stereo, so sources 0 and 1 are placed
    // during the rebuild itself.
    EXPECT_EQ (layer->getSource (1).getBounds().getCentre(), juce::Point<int> (175, 107));
    EXPECT_TRUE (layer->getSource (1).isVisible());
    for (int i = 2; i < layer->getNumSources(); ++i)
        EXPECT_FALSE (layer->getSource (i).isVisible()) << i;
    view.timerCallback();
    // The timer does not reveal sources that still have no position.
    EXPECT_FALSE (layer->getSource (2).isVisible());

    // More positions than sources, and no sources at all.
    for (const auto configId : {ChannelConfigId::monoInput, ChannelConfigId::invalid})
    {
        // Mono input leaves a position without a source, and invalid leaves no sources at all;
        // neither may fail.
        view.rebuildSources (configId);
        view.timerCallback();
    }
    EXPECT_EQ (view.getSourceLayer()->getNumSources(), 0);
    // With no sources, the layer still exists and its handle shows the zero group offset at the
    // centre.
    EXPECT_EQ (view.getSourceLayer()->getHandle().getBounds().getCentre(), juce::Point<int> (150, 150));
}

TEST_F (LeftPanAreaViewTest, ConfigurationChangeOnAnotherThreadRebuildsLaterOnTheMessageThread)
{
    auto view = std::make_unique<LeftPanAreaView> (manager);
    view->setBounds (0, 0, viewSize, viewSize);
    ASSERT_EQ (view->getSourceLayer()->getNumSources(), 2);

    // The change is made off the message thread, so the view must not rebuild during the call.
    std::thread host ([this] { manager.setChannelConfig (0, ChannelConfigId::monoInput); });
    host.join();
    ASSERT_EQ (manager.getCurrentChannelConfig (0), ChannelConfigId::monoInput);
    // The layer still holds two sources until the message loop runs the posted rebuild.
    EXPECT_EQ (view->getSourceLayer()->getNumSources(), 2);
    EXPECT_TRUE (pumpUntil ([&] { return view->getSourceLayer()->getNumSources() == 1; }));

    // A rebuild posted for a view that has gone is dropped.
    std::thread later ([this] { manager.setChannelConfig (1, ChannelConfigId::binaural); });
    later.join();
    view.reset();
    // Running the loop delivers the rebuild posted for the destroyed view, which must then do
    // nothing.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    LeftPanAreaView fresh (manager);
    // A new view reads the binaural output from the manager, which shows the change itself did
    // take effect.
    EXPECT_TRUE (fresh.getSpeakerLayer()->getSpeaker (0).isHeadphone());
}

TEST_F (LeftPanAreaViewTest, AmbisonicPictureTurnsWithTheYawAboutTheViewCentre)
{
    LeftPanAreaView view (manager);
    view.setBounds (0, 0, viewSize, viewSize);
    view.rebuildSources (ChannelConfigId::firstAmbisonic);
    auto& pictureComponent = view.getAmbisonicLayer()->getPicture();
    // 195 + 2 × 52.5 = 300, so the picture is centred, with its corner rounded to 53.
    EXPECT_EQ (pictureComponent.getBounds(), juce::Rectangle<int> (53, 53, 195, 195));
    EXPECT_FALSE (takesClicks (pictureComponent));

    // A quarter turn brings the top of the picture to the right.
    manager.setValue (ids::yaw, static_cast<float> (pi / 2.0));
    view.timerCallback();
    // (150.5, 53) is the middle of the picture's top edge, 97.5 pixels above its centre. A quarter
    // turn clockwise about (150.5, 150.5) carries it to (247.5, 150.5).
    const auto topCentre = juce::Point<float> (150.5f, 53.0f).transformedBy (pictureComponent.getTransform());
    EXPECT_NEAR (topCentre.x, 247.5f, 1.0f);
    EXPECT_NEAR (topCentre.y, 150.5f, 1.0f);

    // A new size keeps the turned picture centred.
    view.setBounds (0, 0, 400, 400);
    // The timer rebuilds the turn about the new centre, so the rotated picture follows the resize.
    view.timerCallback();
    EXPECT_NEAR (drawnCentre (pictureComponent).x, 200.0f, 1.0f);
    EXPECT_NEAR (drawnCentre (pictureComponent).y, 200.0f, 1.0f);
}

TEST_F (LeftPanAreaViewTest, YawTurnIsTheAngleSweptAroundThePivotWrapped)
{
    const juce::Point<float> pivot (150.0f, 150.0f);
    struct Case
    {
        double yaw;
        juce::Point<int> from, to;
        double expected;
    };
    const Case cases[] = {
        {0.0, {150, 50}, {250, 150}, pi / 2.0},                     // top to right: clockwise
        {0.0, {250, 150}, {150, 50}, -pi / 2.0},                    // and back
        {3.0 * pi / 4.0, {150, 50}, {250, 150}, -3.0 * pi / 4.0},   // wrapped past pi
        {-3.0, {150, 250}, {250, 150}, -3.0 - pi / 2.0 + 2.0 * pi}, // bottom to right: anticlockwise, wrapped
        {1.0, {150, 50}, {150, 20}, 1.0},                           // straight outwards: no turn
        {1.0, {150, 150}, {250, 150}, 1.0},                         // from the pivot itself: no turn, no NaN
    };
    // turn adds the signed angle swept from `from` to `to` about the pivot onto the yaw, then
    // wraps the sum back into one turn. For example, 3π/4 + π/2 = 5π/4 wraps to -3π/4, and -3 -
    // π/2 wraps to about 1.71.
    for (const auto& c : cases)
        EXPECT_NEAR (YawManipulator::turn (c.yaw, c.from, c.to, pivot), c.expected, 1e-5)
            << c.yaw << " " << c.from.toString();
}

TEST_F (LeftPanAreaViewTest, RegistryBuildsTheTopViewAndAStandInWithoutAManager)
{
    juce::OpenGLContext openGLContext;
    NativeViewContext withManager{&manager, processor, openGLContext};
    NativeViewContext withoutManager{nullptr, processor, openGLContext};
    // The first registry entry must be this view, looked up by its name.
    const auto& type = getNativeViewTypes()[0];
    ASSERT_STREQ (type.name, "LeftPanAreaView");

    auto built = type.factory (withManager);
    auto* view = dynamic_cast<LeftPanAreaView*> (built.first.get());
    ASSERT_NE (view, nullptr);
    // The second part of the factory's result must be attached to the same view it returns.
    EXPECT_EQ (built.second->getAttachedView(), view);
    EXPECT_EQ (view->getSourceLayer()->getNumSources(), 2);

    auto standIn = type.factory (withoutManager);
    ASSERT_NE (standIn.first, nullptr);
    // Without a manager, the factory still gives a component, just not a pan area view.
    EXPECT_EQ (dynamic_cast<LeftPanAreaView*> (standIn.first.get()), nullptr);
}

//==============================================================================
// On a window of the shared display, so that the events take the system's own path to the icons.
class LeftPanAreaOnScreen : public LeftPanAreaViewTest
{
protected:
    void SetUp() override
    {
        // Called before the base setup, so it is in place before anything touches the display.
        installHostXErrorHandler();
        LeftPanAreaViewTest::SetUp();
        view = std::make_unique<LeftPanAreaView> (manager);
        view->setBounds (0, 0, viewSize, viewSize);
        // Adding the view to the desktop gives it the peer that send and turnWheel feed events
        // through.
        view->addToDesktop (0);
        view->setVisible (true);
        view->timerCallback();
    }

    void TearDown() override
    {
        // The view goes before the global modifiers are cleared, so no held button or ctrl leaks
        // into later tests.
        view.reset();
        juce::ModifierKeys::currentModifiers = {};
    }

    void send (juce::Point<float> position, juce::ModifierKeys keys, bool buttonDown)
    {
        // The framework takes the keys from the global state and the buttons from the event.
        const auto mods =
            buttonDown ? keys.withFlags (juce::ModifierKeys::leftButtonModifier) : keys.withoutMouseButtons();
        juce::ModifierKeys::currentModifiers = mods;
        // Each event is stamped one second after the last, so timestamps keep increasing through a
        // test.
        view->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                           position,
                                           mods,
                                           juce::MouseInputSource::defaultPressure,
                                           juce::MouseInputSource::defaultOrientation,
                                           time += 1000);
    }

    /** Presses at the first point, drags through the others and lets go at the last. The view's
        timer runs after every move, so the icons move under the mouse as they would on screen. */
    void gesture (const std::vector<juce::Point<float>>& path, juce::ModifierKeys keys = {})
    {
        // A move without the button comes first so the framework sees the mouse over the press
        // point before the press.
        send (path.front(), keys, false);
        send (path.front(), keys, true);
        // The first point is sent again as a drag, so a two-point path still gives two drag
        // events.
        for (const auto& point : path)
        {
            send (point, keys, true);
            view->timerCallback();
        }
        send (path.back(), keys, false);
        view->timerCallback();
    }

    void dragBy (juce::Component& icon, float dx, float dy, juce::ModifierKeys keys = {})
    {
        // The press goes to the icon's centre, converted into the view's coordinates.
        const auto press = view->getLocalArea (&icon, icon.getLocalBounds()).getCentre().toFloat();
        // This confirms the icon is topmost at that point, so hit-testing, not the test, picks it.
        ASSERT_EQ (view->getComponentAt (press), &icon);
        gesture ({press, press + juce::Point<float> (dx / 2.0f, dy / 2.0f), press + juce::Point<float> (dx, dy)}, keys);
    }

    void turnWheel (float deltaY, juce::ModifierKeys keys = {})
    {
        // The wheel handler reads shift from the global state, so it is set before the event.
        juce::ModifierKeys::currentModifiers = keys;
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = deltaY;
        // The wheel is always turned at the view's centre, over the picture when the ambisonic
        // layer is shown.
        view->getPeer()->handleMouseWheel (
            juce::MouseInputSource::InputSourceType::mouse, {150.0f, 150.0f}, time += 1000, wheel);
    }

    std::unique_ptr<LeftPanAreaView> view;
    juce::int64 time = juce::Time::currentTimeMillis();
};

TEST_F (LeftPanAreaOnScreen, DraggingTheHandleOrASourceMovesTheGroupInOneGesture)
{
    enum Icon
    {
        handle,
        leftSource,
        rightSource
    };
    struct Case
    {
        Icon icon;
        float startX, startY, dx, dy, expectedX, expectedY;
    };
    // Half the view's width is 3 units; up is to the front.
    const Case cases[] = {
        {handle, 0.0f, 0.0f, 150.0f, 0.0f, 3.0f, 0.0f},
        {handle, 0.0f, 0.0f, -75.0f, -75.0f, -1.5f, 1.5f},
        {leftSource, 0.0f, 0.0f, 30.0f, -60.0f, 0.6f, 1.2f},
        {rightSource, 1.0f, -1.0f, -40.0f, 20.0f, 0.2f, -1.4f},
        // Held inside the room.
        {rightSource, 2.0f, 0.0f, 150.0f, 0.0f, 3.0f, 0.0f},
        {handle, 0.0f, 0.0f, -20.0f, 400.0f, -0.4f, -3.0f},
    };
    // At 50 pixels per unit, a drag of (30, -60) moves the group by (0.6, 1.2), and (-40, 20) from
    // (1, -1) ends at (0.2, -1.4). A 400 pixel drag down would reach -8, but it stops at -3.
    for (const auto& c : cases)
    {
        manager.setValue (ids::x, c.startX);
        manager.setValue (ids::y, c.startY);
        view->timerCallback();
        // The log starts after the starting values are set, so it counts only the drag's events.
        test::ParameterEventLog log (processor);

        auto* layer = view->getSourceLayer();
        auto& icon = c.icon == handle ? static_cast<juce::Component&> (layer->getHandle())
                                      : layer->getSource (c.icon == leftSource ? 0 : 1);
        dragBy (icon, c.dx, c.dy);

        EXPECT_NEAR (manager.getValue (ids::x), c.expectedX, 1e-4f) << c.dx << ", " << c.dy;
        EXPECT_NEAR (manager.getValue (ids::y), c.expectedY, 1e-4f) << c.dx << ", " << c.dy;
        // Each set must lie inside a begin and end, with one begin per axis and no sets of other
        // parameters.
        EXPECT_TRUE (log.everySetIsFramed());
        EXPECT_EQ (log.count ("begin Panner3D_X"), 1);
        EXPECT_EQ (log.count ("begin Panner3D_Y"), 1);
        EXPECT_EQ (log.count ("set Panner3D_X") + log.count ("set Panner3D_Y"), log.countKind ("set"));
        EXPECT_GT (log.countKind ("set"), 0);
    }
}

TEST_F (LeftPanAreaOnScreen, CtrlClickReturnsTheGroupToTheCentreAndTheRestOfTheDragDoesNothing)
{
    manager.setValue (ids::x, 1.0f);
    manager.setValue (ids::y, -2.0f);
    view->timerCallback();
    test::ParameterEventLog log (processor);

    // The ctrl press resets both axes to zero with a single set of x, and the rest of the drag
    // moves nothing.
    dragBy (view->getSourceLayer()->getHandle(), 60.0f, 60.0f, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (manager.getValue (ids::x), 0.0f);
    EXPECT_EQ (manager.getValue (ids::y), 0.0f);
    EXPECT_TRUE (log.everySetIsFramed());
    EXPECT_EQ (log.count ("set Panner3D_X"), 1);

    // The next plain drag works again.
    dragBy (view->getSourceLayer()->getHandle(), 15.0f, 0.0f);
    // A 15 pixel plain drag after the reset gives 15 / 50 = 0.3.
    EXPECT_NEAR (manager.getValue (ids::x), 0.3f, 1e-4f);
    EXPECT_TRUE (log.everySetIsFramed());
}

TEST_F (LeftPanAreaOnScreen, DraggingAroundTheCentreTurnsTheYawByTheAngleSwept)
{
    // The picture is shown so that drags land on the yaw control rather than on the sources.
    view->rebuildSources (ChannelConfigId::firstAmbisonic);
    // Around the centre (150, 150), 100 pixels out: top, halfway to the right, right.
    const std::vector<juce::Point<float>> quarterClockwise{{150.0f, 50.0f}, {221.0f, 79.0f}, {250.0f, 150.0f}};
    struct Case
    {
        float startYaw;
        double expected;
    };
    // Starting at 3π/4, the quarter turn overshoots π and wraps to -3π/4; starting at -1, it
    // simply adds π/2.
    const Case cases[] = {
        {0.0f, pi / 2.0}, {static_cast<float> (3.0 * pi / 4.0), -3.0 * pi / 4.0}, {-1.0f, -1.0 + pi / 2.0}};
    for (const auto& c : cases)
    {
        manager.setValue (ids::yaw, c.startYaw);
        test::ParameterEventLog log (processor);
        gesture (quarterClockwise);
        EXPECT_NEAR (manager.getValue (ids::yaw), c.expected, 1e-5) << c.startYaw;
        EXPECT_TRUE (log.everySetIsFramed());
        EXPECT_EQ (log.count ("begin Panner3D_YAW"), 1);
        EXPECT_EQ (log.count ("set Panner3D_YAW"), log.countKind ("set"));
    }

    // A new drag turns from where it was pressed: the jump from the last drag's end is not a turn.
    manager.setValue (ids::yaw, 0.0f);
    gesture (quarterClockwise);
    // After the first gesture the yaw is π/2. Bottom to lower left sweeps another π/4 clockwise,
    // giving 3π/4, and the jump from (250, 150) to (150, 250) between the drags adds nothing.
    gesture ({{150.0f, 250.0f}, {79.0f, 221.0f}});
    EXPECT_NEAR (manager.getValue (ids::yaw), 3.0 * pi / 4.0, 1e-5);

    // Ctrl resets it first; the rest of that drag still turns.
    gesture ({{150.0f, 50.0f}, {221.0f, 79.0f}}, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    // Ctrl first sets the yaw to zero, then top to halfway right adds π/4.
    EXPECT_NEAR (manager.getValue (ids::yaw), pi / 4.0, 1e-5);
}

TEST_F (LeftPanAreaOnScreen, WheelOnThePictureTurnsTheYawInAGestureOfItsOwn)
{
    view->rebuildSources (ChannelConfigId::firstAmbisonic);
    struct Case
    {
        float startYaw, deltaY;
        juce::ModifierKeys keys;
        float expected;
    };
    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
    const Case cases[] = {
        {0.0f, 0.1f, {}, -0.2f},
        {0.0f, -0.5f, shift, 0.01f},
        // Not wrapped: the parameter's range holds it.
        {3.0f, -0.1f, {}, 3.1415927f},
    };
    // Without shift the yaw changes by -2 × deltaY, so 0.1 gives -0.2. With shift it changes by
    // -0.02 × deltaY, so -0.5 gives 0.01. From 3.0, a step of 0.2 would pass π, and the parameter
    // holds it at π.
    for (const auto& c : cases)
    {
        manager.setValue (ids::yaw, c.startYaw);
        test::ParameterEventLog log (processor);
        turnWheel (c.deltaY, c.keys);
        EXPECT_NEAR (manager.getValue (ids::yaw), c.expected, 1e-5f) << c.deltaY;
        EXPECT_TRUE (log.everySetIsFramed());
        EXPECT_EQ (log.count ("begin Panner3D_YAW"), 1);
    }

    // The wheel over the sources moves nothing.
    view->rebuildSources (ChannelConfigId::stereo);
    manager.setValue (ids::yaw, 0.0f);
    // With the stereo sources shown, a wheel turn at the centre leaves the yaw exactly where it
    // was.
    turnWheel (0.5f);
    EXPECT_EQ (manager.getValue (ids::yaw), 0.0f);
}
