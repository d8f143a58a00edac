/*
 * Tests a view that copies the plugin's parameter model into a scene's shared state on each timer
 * tick, and turns mouse gestures on that scene into parameter writes. ViewBench builds the view
 * around a given ApvtsManager and config tree, records every begin, set and end of a parameter
 * gesture, and makes mouse events that it hands straight to the scene's onMouseDown, onMouseDrag
 * and onMouseUp. ProcessorBench drives the full processor's model, while AmbisonicBench uses a
 * FixedConfigManager whose input configuration a test sets through its `in` field. Tests call
 * timerCallback by hand and then read a copy of the shared state, so no timer or rendering is
 * needed.
 */
#include "ui/scene/RightPanAreaView.h"

#include "FixedConfigManager.h"
#include "core/ApvtsManager.h"
#include "core/ChannelConfigs.h"
#include "core/ParameterIds.h"
#include "plugin/DodarirAudioProcessor.h"
#include "support/MessageLoop.h"
#include "support/ParameterEventLog.h"
#include "ui/NativeViewRegistry.h"
#include "ui/scene/SceneMaths.h"

#include <BinaryData.h>
#include <blueprint/ReactApplicationRoot.h>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace zozavodi;

namespace
{
using Events = std::vector<std::string>;

using test::FixedConfigManager;

/** A view on the processor's own parameter model (loudspeaker input) and one on a model whose
    configurations the test sets (ambisonic input); neither is shown, so no context is made. */
struct ViewBench
{
    explicit ViewBench (ApvtsManager& m, juce::AudioProcessor& p)
        : manager (m)
        , log (p)
    {
        // A 200 by 200 view puts `start` at (100, 100) in its middle.
        view.setBounds (0, 0, 200, 200);
    }

    // currentModifiers is global, so it is cleared here to keep a ctrl press from carrying into
    // the next test.
    ~ViewBench() { juce::ModifierKeys::currentModifiers = {}; }

    // Every event gets the left-button flag added to `mods`, has the scene as both its component
    // and originator, and uses one time for the event and the press. Its click count is 1, and it
    // counts as dragged whenever `position` differs from `downPosition`.
    juce::MouseEvent event (juce::Point<float> position, juce::Point<float> downPosition, juce::ModifierKeys mods = {})
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                                 position,
                                 mods.withFlags (juce::ModifierKeys::leftButtonModifier),
                                 1.0f,
                                 0.0f,
                                 0.0f,
                                 0.0f,
                                 0.0f,
                                 &scene(),
                                 &scene(),
                                 now,
                                 downPosition,
                                 now,
                                 1,
                                 position != downPosition);
    }

    // The scene's callbacks as it calls them once it has resolved a press.
    void press (juce::ModifierKeys mods = {}) { scene().onMouseDown (event (start, start, mods)); }
    // `target` and `hit` stand for the point the scene picked under the mouse and whether it
    // picked anything; the tests below show how the scene turns `target` into parameter values.
    void dragBy (float dx, float dy, juce::Vector3D<double> target = {}, bool hit = true, juce::ModifierKeys mods = {})
    {
        scene().onMouseDrag (event (start + juce::Point<float> (dx, dy), start, mods), target, hit);
    }
    void release() { scene().onMouseUp(); }

    GLComponent& scene() { return view.getScene(); }
    // Returns the state by value, so each call is a snapshot taken at that moment.
    SceneState state() { return scene().getSharedState(); }

    ApvtsManager& manager;
    juce::ValueTree configState{ConfigStateIds::type};
    juce::OpenGLContext context;
    // Declared after manager, configState and context, so all three exist when the view is built
    // and are still alive when it is destroyed.
    RightPanAreaView view{&manager, configState, context};
    test::ParameterEventLog log;
    const juce::Point<float> start{100, 100};
};

struct ProcessorBench
{
    DodarirAudioProcessor processor;
    // The processor is declared first, so it is built before the bench that refers to its manager
    // and destroyed after it.
    ViewBench bench{*processor.getApvtsManager(), processor};
};

struct AmbisonicBench
{
    // Runs after all members are built, so the view already sees an ambisonic input before any
    // test code runs.
    AmbisonicBench() { manager.in = ChannelConfigId::firstAmbisonic; }
    BareProcessor processor;
    FixedConfigManager manager{processor};
    ViewBench bench{manager, processor};
};

// Scene x is room x, scene y is room z, and room y from -3 to 3 maps onto scene z from 0 to -4.2.
// For example, room y = 2 gives -(5 / 6) * 4.2 = -3.5.
void expectScenePosition (const Position3D& scene, const Position3D& room, const std::string& what)
{
    EXPECT_DOUBLE_EQ (scene.x, room.x) << what;
    EXPECT_DOUBLE_EQ (scene.y, room.z) << what;
    EXPECT_DOUBLE_EQ (scene.z, -((room.y + 3.0) / 6.0) * static_cast<double> (4.2f)) << what;
}
} // namespace

TEST (RightPanAreaView, TimerCopiesSourcesKeysAndTheGroupInSceneCoordinates)
{
    ProcessorBench p;
    auto& manager = *p.processor.getApvtsManager();
    manager.setValue (ParameterIds::x, 1.0f);
    manager.setValue (ParameterIds::y, 2.0f);
    manager.setValue (ParameterIds::z, -1.5f);

    struct Case
    {
        int input;
        std::vector<int> keys;
    };
    // Mono, then stereo, then mono again checks that the copied source list both grows and
    // shrinks. Each source in the list has its own key, such as 10 for mono and 0 and 1 for
    // stereo.
    const Case cases[]{
        {ChannelConfigId::monoInput, {10}}, {ChannelConfigId::stereo, {0, 1}}, {ChannelConfigId::monoInput, {10}}};
    for (const auto& c : cases)
    {
        // Channel config slot 0 is the input, as the inputConfig check below confirms.
        manager.setChannelConfig (0, c.input);
        std::vector<Position3D> sources;
        // The source list follows the configuration on a later turn of the message loop.
        ASSERT_TRUE (pumpUntil (
            [&]
            {
                manager.getSourcePositions (sources);
                return sources.size() == c.keys.size();
            }))
            << c.input;

        p.bench.view.timerCallback();
        const auto state = p.bench.state();
        EXPECT_EQ (state.inputConfig, c.input);
        EXPECT_EQ (state.inputSpeakerKeys, c.keys);
        // Room (1, 2, -1.5) should appear in scene space as (1, -1.5, -3.5).
        expectScenePosition (state.groupPosition, {1.0, 2.0, -1.5}, "group");
        ASSERT_EQ (state.sourcePositions.size(), sources.size());
        for (size_t i = 0; i < sources.size(); ++i)
            expectScenePosition (state.sourcePositions[i], sources[i], "source " + std::to_string (i));
    }
}

TEST (RightPanAreaView, BinauralOutputKeepsTheLastLoudspeakers)
{
    ProcessorBench p;
    auto& manager = *p.processor.getApvtsManager();
    struct Case
    {
        int output;
        size_t speakers;
    };
    // Binaural output draws headphones, so the previous list stays as it was.
    const Case cases[]{{ChannelConfigId::stereo, 2},
                       {ChannelConfigId::binaural, 2},
                       {ChannelConfigId::monoOutput, 1},
                       {ChannelConfigId::binaural, 1},
                       {ChannelConfigId::stereo, 2}};
    for (const auto& c : cases)
    {
        // Slot 1 is the output configuration.
        manager.setChannelConfig (1, c.output);
        p.bench.view.timerCallback();
        const auto state = p.bench.state();
        EXPECT_EQ (state.outputConfig, c.output);
        ASSERT_EQ (state.speakerPositions.size(), c.speakers) << c.output;
        // Room coordinates: the renderer maps loudspeakers itself.
        const auto expected =
            getSpeakerPositions (c.speakers == 2 ? ChannelConfigId::stereo : ChannelConfigId::monoOutput);
        for (size_t i = 0; i < c.speakers; ++i)
            EXPECT_EQ (state.speakerPositions[i], expected[i]) << c.output << " " << i;
    }
}

TEST (RightPanAreaView, AmbisonicInputCopiesTheSceneRotationAndKeepsTheSources)
{
    AmbisonicBench a;
    // The first tick, with a stereo input, gives a group at room x = -2 and that input's sources.
    // It is the baseline the ambisonic tick must leave unchanged.
    a.manager.in = ChannelConfigId::stereo;
    a.manager.setValue (ParameterIds::x, -2.0f);
    a.bench.view.timerCallback();
    const auto before = a.bench.state();

    a.manager.in = ChannelConfigId::firstAmbisonic;
    a.manager.setValue (ParameterIds::yaw, 0.5f);
    a.manager.setValue (ParameterIds::pitch, -0.25f);
    a.manager.setValue (ParameterIds::roll, 1.0f);
    a.manager.setValue (ParameterIds::x, 2.0f);
    a.bench.view.timerCallback();
    const auto state = a.bench.state();
    EXPECT_EQ (state.inputConfig, ChannelConfigId::firstAmbisonic);
    // Trace: sceneRotation holds minus pitch, minus yaw and minus roll, so yaw 0.5, pitch -0.25
    // and roll 1 give 0.25, -0.5 and -1.
    EXPECT_NEAR (state.sceneRotation[0], 0.25f, 1e-6f);
    EXPECT_NEAR (state.sceneRotation[1], -0.5f, 1e-6f);
    EXPECT_NEAR (state.sceneRotation[2], -1.0f, 1e-6f);
    // x was set to 2, yet the group stays at -2, so an ambisonic tick does not copy positions.
    EXPECT_EQ (state.groupPosition, before.groupPosition);
    EXPECT_EQ (state.sourcePositions, before.sourcePositions);
    EXPECT_EQ (state.inputSpeakerKeys, before.inputSpeakerKeys);
}

TEST (RightPanAreaView, LayoutGivesTheSceneTheWholeViewAndItsSize)
{
    ProcessorBench p;
    // The view sits at (10, 20) in its parent, but the scene fills it from (0, 0) in the view's
    // own coordinates.
    p.bench.view.setBounds (10, 20, 333, 321);
    const auto state = p.bench.state();
    EXPECT_EQ (state.viewWidth, 333.0f);
    EXPECT_EQ (state.viewHeight, 321.0f);
    EXPECT_EQ (p.bench.scene().getBounds(), juce::Rectangle<int> (0, 0, 333, 321));
    EXPECT_EQ (p.bench.scene().getParentComponent(), &p.bench.view);
}

namespace
{
// Equal bounds and format are needed first. Each row is then compared only over width times pixel
// stride bytes, so any padding at the end of a row cannot make equal pictures differ.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return false;
    const juce::Image::BitmapData pixelsA (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pixelsB (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (pixelsA.getLinePointer (y),
                         pixelsB.getLinePointer (y),
                         static_cast<size_t> (a.getWidth() * pixelsA.pixelStride)) != 0)
            return false;
    return true;
}
} // namespace

TEST (RightPanAreaView, BackgroundFollowsTheSkinAndARestoredState)
{
    // Builds the expected texture from the same cached PNG the scene uses for each skin.
    const auto picture = [] (bool dark)
    {
        return GLComponent::toTextureImage (
            dark ? juce::ImageCache::getFromMemory (BinaryData::RightPanArea_dark_png,
                                                    BinaryData::RightPanArea_dark_pngSize)
                 : juce::ImageCache::getFromMemory (BinaryData::RightPanArea_light_png,
                                                    BinaryData::RightPanArea_light_pngSize));
    };
    ProcessorBench p;
    auto& tree = p.bench.configState;
    EXPECT_TRUE (samePixels (p.bench.scene().getBackgroundImage(), picture (false)));
    // Checks that the two skins differ, so the comparisons below can tell them apart.
    ASSERT_FALSE (samePixels (picture (false), picture (true)));
    // A copy of the scene's own: the framework's cache frees its pictures, and draws them for
    // others, on the message thread while the render thread reads the scene's.
    EXPECT_NE (p.bench.scene().getBackgroundImage(), picture (false));

    tree.setProperty (ConfigStateIds::isDark, true, nullptr);
    EXPECT_TRUE (samePixels (p.bench.scene().getBackgroundImage(), picture (true)));
    tree.setProperty ("isAdvanced", false, nullptr); // another property changes nothing
    EXPECT_TRUE (samePixels (p.bench.scene().getBackgroundImage(), picture (true)));

    // A restore replaces the tree's contents.
    juce::ValueTree restored (ConfigStateIds::type);
    restored.setProperty (ConfigStateIds::isDark, false, nullptr);
    // Assigning points this ValueTree at another node instead of setting a property, so the
    // background must also follow such a switch.
    tree = restored;
    EXPECT_TRUE (samePixels (p.bench.scene().getBackgroundImage(), picture (false)));
}

TEST (RightPanAreaView, DraggingAPickedItemWritesXAndZInOneGesture)
{
    ProcessorBench p;
    auto& b = p.bench;
    b.press();
    // Trace: target x becomes x * 6 - 3 and target z becomes z * 6 - 3, and target y is ignored.
    // The last drag (0.3, 0.1, 0.8) therefore leaves x = -1.2 and z = 1.8.
    b.dragBy (5, 5, {0.25, 0.9, 0.75});
    b.dragBy (9, 9, {0.3, 0.1, 0.8});
    b.release();
    // The press opens both gestures, each drag sets both parameters, and the release closes both.
    EXPECT_EQ (b.log.events,
               (Events{"begin Panner3D_X",
                       "begin Panner3D_Z",
                       "set Panner3D_X",
                       "set Panner3D_Z",
                       "set Panner3D_X",
                       "set Panner3D_Z",
                       "end Panner3D_X",
                       "end Panner3D_Z"}));
    EXPECT_FLOAT_EQ (b.manager.getValue (ParameterIds::x), 0.3f * 6 - 3);
    EXPECT_FLOAT_EQ (b.manager.getValue (ParameterIds::z), 0.8f * 6 - 3);
    EXPECT_FLOAT_EQ (b.manager.getValue (ParameterIds::y), 0.0f); // never written from here

    // A press that hit nothing moves nothing, though its gestures open and close.
    b.log.clear();
    b.press();
    b.dragBy (5, 5, {0.9, 0, 0.9}, false);
    b.release();
    EXPECT_EQ (b.log.countKind ("set"), 0);
    // Every set falls between a begin and an end of its own parameter.
    EXPECT_TRUE (b.log.everySetIsFramed());
}

TEST (RightPanAreaView, CtrlPressResetsThePositionInGesturesOfItsOwnAndItsDragWritesNothing)
{
    ProcessorBench p;
    auto& b = p.bench;
    b.manager.setValue (ParameterIds::x, 1.5f);
    b.manager.setValue (ParameterIds::z, -2.0f);
    b.log.clear();

    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);
    // The ctrl press writes x and z back to 0 inside begin/end pairs of its own. It then opens a
    // second pair that the ctrl drag leaves without any sets.
    b.press (ctrl);
    b.dragBy (20, 20, {0.9, 0, 0.9}, true, ctrl);
    b.release();
    EXPECT_EQ (b.log.events,
               (Events{"begin Panner3D_X",
                       "begin Panner3D_Z",
                       "set Panner3D_X",
                       "set Panner3D_Z",
                       "end Panner3D_X",
                       "end Panner3D_Z",
                       "begin Panner3D_X",
                       "begin Panner3D_Z",
                       "end Panner3D_X",
                       "end Panner3D_Z"}));
    EXPECT_FLOAT_EQ (b.manager.getValue (ParameterIds::x), 0.0f);
    EXPECT_FLOAT_EQ (b.manager.getValue (ParameterIds::z), 0.0f);

    // The next plain press drags again.
    b.press();
    b.dragBy (1, 1, {1.0, 0, 1.0});
    b.release();
    // Trace: starting from 0, a target x of 1.0 gives 1.0 * 6 - 3 = 3.
    EXPECT_FLOAT_EQ (b.manager.getValue (ParameterIds::x), 3.0f);
}

TEST (RightPanAreaView, AmbisonicDragTurnsFiftyPixelsPerRadianAndFoldsTheAngle)
{
    struct Case
    {
        float startYaw, startPitch, dx, dy, yaw, pitch;
    };
    // Trace: yaw goes down by dx / 50 and pitch by dy / 50, and both are folded back into -pi to
    // pi. In the fourth case, -3 - 1 = -4 becomes -4 + 2pi. In the last case, yaw 3 + 1 = 4
    // becomes 4 - 2pi and pitch -3 - 1 = -4 becomes -4 + 2pi.
    const Case cases[]{
        {0.0f, 0.0f, 50, 0, -1.0f, 0.0f}, // right lowers the yaw
        {0.0f, 0.5f, 0, 25, 0.0f, 0.0f},  // down lowers the pitch
        {0.0f, 0.0f, -100, -50, 2.0f, 1.0f},
        {-3.0f, 0.0f, 50, 0, -4.0f + 2 * juce::MathConstants<float>::pi, 0.0f}, // about 2.283
        {3.0f, -3.0f, -50, 50, 4.0f - 2 * juce::MathConstants<float>::pi, -4.0f + 2 * juce::MathConstants<float>::pi},
    };
    for (const auto& c : cases)
    {
        // Each case gets a fresh bench, so every drag starts from its own yaw and pitch.
        AmbisonicBench a;
        a.manager.setValue (ParameterIds::yaw, c.startYaw);
        a.manager.setValue (ParameterIds::pitch, c.startPitch);
        a.bench.log.clear();
        a.bench.press();
        a.bench.dragBy (c.dx, c.dy, {0.9, 0.9, 0.9}, false); // target and hit are not used
        a.bench.release();
        EXPECT_NEAR (a.manager.getValue (ParameterIds::yaw), c.yaw, 1e-5f) << c.startYaw << " " << c.dx;
        EXPECT_NEAR (a.manager.getValue (ParameterIds::pitch), c.pitch, 1e-5f) << c.startPitch << " " << c.dy;
        // Roll has no gesture: a plain ambisonic drag turns only yaw and pitch.
        EXPECT_EQ (a.bench.log.events,
                   (Events{"begin Panner3D_YAW",
                           "begin Panner3D_PITCH",
                           "set Panner3D_YAW",
                           "set Panner3D_PITCH",
                           "end Panner3D_YAW",
                           "end Panner3D_PITCH"}));
        EXPECT_EQ (a.manager.getValue (ParameterIds::x), 0.0f); // the position is not touched
    }
}

TEST (RightPanAreaView, AmbisonicCtrlPressResetsTheRotationAndTheNextPressDragsFromThere)
{
    AmbisonicBench a;
    auto& b = a.bench;
    a.manager.setValue (ParameterIds::yaw, 1.0f);
    a.manager.setValue (ParameterIds::pitch, -1.0f);
    a.manager.setValue (ParameterIds::roll, 0.5f);
    b.log.clear();

    const juce::ModifierKeys ctrl (juce::ModifierKeys::ctrlModifier);
    // The ctrl press resets all three angles in gestures of their own. It then opens yaw and pitch
    // gestures that the ctrl drag leaves without any sets.
    b.press (ctrl);
    b.dragBy (50, 50, {}, false, ctrl);
    b.release();
    EXPECT_EQ (b.log.events,
               (Events{"begin Panner3D_YAW",
                       "begin Panner3D_PITCH",
                       "begin Panner3D_ROLL",
                       "set Panner3D_YAW",
                       "set Panner3D_PITCH",
                       "set Panner3D_ROLL",
                       "end Panner3D_YAW",
                       "end Panner3D_PITCH",
                       "end Panner3D_ROLL",
                       "begin Panner3D_YAW",
                       "begin Panner3D_PITCH",
                       "end Panner3D_YAW",
                       "end Panner3D_PITCH"}));
    for (const auto* id : {ParameterIds::yaw, ParameterIds::pitch, ParameterIds::roll})
        EXPECT_FLOAT_EQ (a.manager.getValue (id), 0.0f) << id;

    b.press();
    b.dragBy (25, 0, {}, false);
    b.release();
    // Trace: the drag starts from the reset yaw of 0, so 0 - 25 / 50 = -0.5.
    EXPECT_NEAR (a.manager.getValue (ParameterIds::yaw), -0.5f, 1e-5f);
}

TEST (RightPanAreaView, APressEndsTheGesturesItBeganWhenTheInputChangesUnderIt)
{
    AmbisonicBench a;
    auto& b = a.bench;
    b.press(); // ambisonic: yaw and pitch
    // The input changes between the press and the drag. The drag and release must keep to the mode
    // the press chose, so no X gesture is ended that was never begun.
    a.manager.in = ChannelConfigId::stereo;
    b.dragBy (10, 0, {0.9, 0, 0.9}, true); // still turns, as the press began
    b.release();
    EXPECT_EQ (b.log.count ("begin Panner3D_YAW"), 1);
    EXPECT_EQ (b.log.count ("end Panner3D_YAW"), 1);
    EXPECT_EQ (b.log.count ("end Panner3D_X"), 0);
    EXPECT_EQ (b.log.count ("set Panner3D_X"), 0);
    EXPECT_TRUE (b.log.everySetIsFramed());
}

TEST (RightPanAreaView, RegistryBuildsTheViewWithAManagerAndAStandInWithout)
{
    DodarirAudioProcessor processor;
    juce::OpenGLContext openGLContext;
    NativeViewContext withManager{processor.getApvtsManager(), processor, openGLContext};
    NativeViewContext withoutManager{nullptr, processor, openGLContext};
    // Entry 1 of the registry is expected to be this view.
    const auto& type = getNativeViewTypes()[1];
    ASSERT_STREQ (type.name, "RightPanAreaView");

    // The factory returns a pair: the component first, and second an object whose getAttachedView
    // refers back to it.
    auto built = type.factory (withManager);
    auto* view = dynamic_cast<RightPanAreaView*> (built.first.get());
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (built.second->getAttachedView(), view);
    // The view takes the editor's context at once, attached to itself and rendering its scene.
    EXPECT_EQ (openGLContext.getTargetComponent(), view);
    EXPECT_TRUE (view->getScene().isContextRenderer());
    // Releasing both must leave the context attached to nothing.
    built.second.reset();
    built.first.reset();
    EXPECT_EQ (openGLContext.getTargetComponent(), nullptr);

    // Without a manager the factory still returns a component, but not this view, and the context
    // is left unattached.
    auto standIn = type.factory (withoutManager);
    ASSERT_NE (standIn.first, nullptr);
    EXPECT_EQ (dynamic_cast<RightPanAreaView*> (standIn.first.get()), nullptr);
    EXPECT_EQ (openGLContext.getTargetComponent(), nullptr);
}
