#include "FixedConfigManager.h"
#include "core/ApvtsManager.h"
#include "core/ChannelConfigs.h"
#include "core/ConfigStateIds.h"
#include "core/ParameterIds.h"
#include "plugin/DodarirAudioProcessor.h"
#include "support/MessageLoop.h"
#include "support/ParameterEventLog.h"
#include "support/ScreenGrabber.h"
#include "ui/NativeViewRegistry.h"
#include "ui/scene/RightPanAreaView.h"
#include "ui/scene/SceneMaths.h"
#include "ui/scene/SceneMesh.h"

#include <functional>
#include <gtest/gtest.h>

using namespace zozavodi;

namespace
{
constexpr int meshesPerContext = 10; // the quad and the figure's nine parts, one face group each

// Frames on the virtual display can take long to come.
bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 15000)
{
    return pumpUntil (condition, timeoutMs);
}

int distance (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) +
           std::abs (a.getBlue() - b.getBlue());
}

/** The share of an area's pixels that clearly differ between two pictures. */
float changedShare (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    area = area.getIntersection (a.getBounds());
    int changed = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (distance (a.getPixelAt (x, y), b.getPixelAt (x, y)) > 40)
                ++changed;
    return area.isEmpty() ? 0.0f
                          : static_cast<float> (changed) / static_cast<float> (area.getWidth() * area.getHeight());
}

/** Records what is logged, from any thread, while it is installed. */
class LogCapture : public juce::Logger
{
public:
    LogCapture() { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (nullptr); }

    int count (const juce::String& text) const
    {
        const juce::ScopedLock lock (mutex);
        int n = 0;
        for (const auto& line : lines)
            n += line.contains (text) ? 1 : 0;
        return n;
    }

private:
    void logMessage (const juce::String& message) override
    {
        const juce::ScopedLock lock (mutex);
        lines.add (message);
    }

    juce::CriticalSection mutex;
    juce::StringArray lines;
};

const NativeViewType& rightPanAreaType()
{
    for (const auto& type : getNativeViewTypes())
        if (juce::String (type.name) == "RightPanAreaView")
            return type;
    throw std::logic_error ("no RightPanAreaView");
}

// A 3-D view alone in a window of its own, on a context of its own as the editor's. The mouse
// reaches it through the window, as a user's would.
class SceneWindow
{
public:
    static constexpr int size = 300;

    explicit SceneWindow (std::unique_ptr<blueprint::View> viewToShow, ApvtsManager& m)
        : holder (std::move (viewToShow))
        , manager (m)
    {
        view = dynamic_cast<RightPanAreaView*> (holder.get());
        if (view == nullptr)
            throw std::logic_error ("no RightPanAreaView");
    }

    ~SceneWindow() { juce::ModifierKeys::currentModifiers = {}; }

    void show()
    {
        installHostXErrorHandler();
        holder->setBounds (100, 100, size, size);
        holder->addToDesktop (0);
        holder->setVisible (true);
    }

    GLComponent& scene() { return view->getScene(); }
    SceneState state() { return scene().getSharedState(); }

    /** False when no frame comes (no OpenGL here). */
    bool waitForFrames (int frames = 1)
    {
        const auto target = scene().getNumFramesRendered() + frames;
        return waitUntil ([&] { return scene().getNumFramesRendered() >= target; });
    }

    /** Waits until the scene shows the parameter model as it is now. */
    bool settle()
    {
        const bool copied = waitUntil (
            [&]
            {
                std::vector<Position3D> sources;
                manager.getSourcePositions (sources);
                for (auto& p : sources)
                    p = SceneMaths::toScenePosition (p);
                const std::array<float, 3> rotation{-manager.getValue (ParameterIds::pitch),
                                                    -manager.getValue (ParameterIds::yaw),
                                                    -manager.getValue (ParameterIds::roll)};
                const auto s = state();
                return s.inputConfig == manager.getCurrentChannelConfig (0) &&
                       s.outputConfig == manager.getCurrentChannelConfig (1) &&
                       (isAmbisonic (s.inputConfig) ? s.sceneRotation == rotation : s.sourcePositions == sources);
            });
        return copied && waitUntilDrawn();
    }

    /** Waits until a frame that began after the last change to what the scene draws is on the
        screen. */
    bool waitUntilDrawn()
    {
        if (! waitUntil ([&] { return scene().hasDrawnEveryChange(); }))
            return false;
        // One frame more: it begins only once the one that drew the change has been swapped.
        auto* context = juce::OpenGLContext::getContextAttachedTo (*holder);
        if (context == nullptr)
            return false;
        const auto frames = scene().getNumFramesRendered();
        context->triggerRepaint();
        return waitUntil ([&] { return scene().getNumFramesRendered() > frames; });
    }

    juce::Image grab()
    {
        // (The server may show a frame a moment after it was swapped.)
        pumpFor (100);
        return grabber.grabWindow (*holder);
    }

    static juce::Point<int> pixelOf (const Position3D& scenePosition)
    {
        const auto p = SceneMaths::projectToView (scenePosition);
        return {juce::roundToInt (p.x * size), juce::roundToInt (p.y * size)};
    }

    /** The square that a quad of the given width in scene units covers around a scene position. */
    static juce::Rectangle<int> squareOf (const Position3D& scenePosition, double width)
    {
        const auto left = SceneMaths::projectToView ({scenePosition.x - width / 2, scenePosition.y, scenePosition.z});
        const auto right = SceneMaths::projectToView ({scenePosition.x + width / 2, scenePosition.y, scenePosition.z});
        const auto side = juce::roundToInt ((right.x - left.x) * size);
        return juce::Rectangle<int> (side, side).withCentre (pixelOf (scenePosition));
    }

    void press (juce::Point<int> position) { send (position, true); }
    void dragTo (juce::Point<int> position) { send (position, true); }
    void release (juce::Point<int> position) { send (position, false); }

    /** Presses and waits until a frame has resolved what lies under the press. */
    bool pressAndPick (juce::Point<int> position)
    {
        press (position);
        return waitUntil ([&] { return ! state().pickRequested; });
    }

    std::unique_ptr<blueprint::View> holder;
    RightPanAreaView* view = nullptr;
    ApvtsManager& manager;
    ScreenGrabber grabber;

private:
    void send (juce::Point<int> position, bool buttonDown)
    {
        const auto mods =
            buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
        juce::ModifierKeys::currentModifiers = mods;
        holder->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                             position.toFloat(),
                                             mods,
                                             juce::MouseInputSource::defaultPressure,
                                             juce::MouseInputSource::defaultOrientation,
                                             time += 1000);
    }

    juce::int64 time = juce::Time::currentTimeMillis();
};

/** A context set up as the editor sets up its own before the script makes its views. */
struct EditorsContext : juce::OpenGLContext
{
    EditorsContext() { setContinuousRepainting (true); }
};

// The view as the script makes it, on the processor's parameter model.
struct ProcessorScene
{
    DodarirAudioProcessor processor;
    ApvtsManager& manager = *processor.getApvtsManager();
    EditorsContext openGLContext;
    NativeViewContext viewContext{&manager, processor, openGLContext};
    test::ParameterEventLog log{processor};
    SceneWindow window{rightPanAreaType().factory (viewContext).first, manager};
};
} // namespace

TEST (RightPanAreaViewOnScreen, DrawsSourcesAndLoudspeakersWhereTheCameraPutsThem)
{
    ProcessorScene s;
    auto& w = s.window;
    s.manager.setChannelConfig (0, ChannelConfigId::stereo);
    s.manager.setChannelConfig (1, ChannelConfigId::stereo);
    s.manager.setValue (ParameterIds::x, -1.5f);
    s.manager.setValue (ParameterIds::z, 1.0f);
    w.show();
    if (! w.waitForFrames())
        GTEST_SKIP() << "no OpenGL context could be made here";

    ASSERT_TRUE (w.settle());
    const auto left = w.grab();
    const auto leftState = w.state();
    ASSERT_EQ (leftState.sourcePositions.size(), 2u);
    ASSERT_EQ (left.getWidth(), SceneWindow::size);

    s.manager.setValue (ParameterIds::x, 1.5f);
    s.manager.setValue (ParameterIds::z, -1.0f);
    ASSERT_TRUE (w.settle());
    const auto right = w.grab();
    const auto rightState = w.state();

    s.manager.setChannelConfig (1, ChannelConfigId::monoOutput);
    ASSERT_TRUE (w.settle());
    const auto mono = w.grab();

    s.manager.setChannelConfig (1, ChannelConfigId::binaural);
    ASSERT_TRUE (w.settle());
    const auto headphones = w.grab();

    // Each source's badge (0.8 scene units wide) is where the camera puts its position, and it
    // went with the group.
    for (const auto* state : {&leftState, &rightState})
        for (const auto& source : state->sourcePositions)
        {
            const auto square = SceneWindow::squareOf (source, 0.8).reduced (4);
            EXPECT_GT (changedShare (left, right, square), 0.3f) << square.toString();
        }
    const auto handle = SceneWindow::squareOf (leftState.groupPosition, 0.8).reduced (4);
    EXPECT_GT (changedShare (left, right, handle), 0.3f);

    // The two loudspeakers' icons (0.52 wide) stay put while the group moves, and go when the
    // output becomes mono, whose one icon is elsewhere.
    const auto stereoSpeakers = getSpeakerPositions (ChannelConfigId::stereo);
    for (const auto& speaker : stereoSpeakers)
    {
        const auto square = SceneWindow::squareOf (SceneMaths::toSpeakerScenePosition (speaker), 0.52);
        EXPECT_LT (changedShare (left, right, square), 0.05f) << square.toString();
        EXPECT_GT (changedShare (right, mono, square), 0.2f) << square.toString();
    }
    const auto monoSquare = SceneWindow::squareOf (
        SceneMaths::toSpeakerScenePosition (getSpeakerPositions (ChannelConfigId::monoOutput)[0]), 0.52);
    EXPECT_GT (changedShare (right, mono, monoSquare), 0.2f);

    // Binaural output: one headphones icon, 1.3 wide, at the middle of the room.
    const auto headphonesSquare = SceneWindow::squareOf ({0.0, 0.25, -2.1}, 1.3);
    EXPECT_GT (changedShare (right, headphones, headphonesSquare), 0.1f);

    // Nothing else moves: the far wall's upper corner shows the room picture in every frame.
    const juce::Rectangle<int> wall (70, 70, 30, 30);
    for (const auto* frame : {&right, &mono, &headphones})
        EXPECT_LT (changedShare (left, *frame, wall), 0.01f);
}

TEST (RightPanAreaViewOnScreen, PickingASourceSelectsItAndDraggingMovesItUnderThePointerInOneGesture)
{
    ProcessorScene s;
    auto& w = s.window;
    s.manager.setChannelConfig (0, ChannelConfigId::stereo);
    s.manager.setValue (ParameterIds::x, 0.5f);
    s.manager.setValue (ParameterIds::y, 1.0f);
    s.manager.setValue (ParameterIds::z, -0.5f);
    w.show();
    if (! w.waitForFrames())
        GTEST_SKIP() << "no OpenGL context could be made here";
    ASSERT_TRUE (w.settle());

    std::vector<Position3D> sources;
    s.manager.getSourcePositions (sources);
    ASSERT_EQ (sources.size(), 2u);
    const auto before = sources[1];
    s.log.clear();

    ASSERT_TRUE (w.pressAndPick (SceneWindow::pixelOf (SceneMaths::toScenePosition (before))));
    EXPECT_EQ (w.state().pickedItem, 1);
    EXPECT_TRUE (w.state().pickHit);

    // Drag it one unit left and one up, at the depth it has.
    const Position3D goal{before.x - 1.0, before.y, before.z + 1.0};
    const auto goalPixel = SceneWindow::pixelOf (SceneMaths::toScenePosition (goal));
    w.dragTo (goalPixel);
    w.release (goalPixel);

    EXPECT_TRUE (waitUntil (
        [&]
        {
            s.manager.getSourcePositions (sources);
            return std::abs (sources[1].x - goal.x) < 0.15 && std::abs (sources[1].z - goal.z) < 0.15;
        },
        3000))
        << sources[1].x << " " << sources[1].z;
    EXPECT_NEAR (sources[1].y, before.y, 1e-6);
    EXPECT_EQ (s.log.count ("begin Panner3D_X"), 1);
    EXPECT_EQ (s.log.count ("begin Panner3D_Z"), 1);
    EXPECT_GE (s.log.count ("set Panner3D_X"), 1);
    EXPECT_GE (s.log.count ("set Panner3D_Z"), 1);
    EXPECT_EQ (s.log.count ("end Panner3D_X"), 1);
    EXPECT_EQ (s.log.count ("end Panner3D_Z"), 1);
    EXPECT_EQ (s.log.count ("set Panner3D_Y"), 0);
    EXPECT_TRUE (s.log.everySetIsFramed());
    EXPECT_EQ (w.state().pickedItem, SceneMaths::nothingPicked); // the release forgets the pick
}

TEST (RightPanAreaViewOnScreen, PressesOnTheHandleTheBareRoomAndOutsideTheView)
{
    ProcessorScene s;
    auto& w = s.window;
    s.manager.setChannelConfig (0, ChannelConfigId::stereo);
    s.manager.setValue (ParameterIds::x, -1.0f);
    w.show();
    if (! w.waitForFrames())
        GTEST_SKIP() << "no OpenGL context could be made here";
    ASSERT_TRUE (w.settle());

    // The handle: dragging moves the group's centre to the pointer.
    const auto group = w.state().groupPosition;
    ASSERT_TRUE (w.pressAndPick (SceneWindow::pixelOf (group)));
    EXPECT_EQ (w.state().pickedItem, SceneMaths::handlePicked);
    const auto goal = SceneWindow::pixelOf ({group.x + 1.5, group.y + 1.0, group.z});
    w.dragTo (goal);
    w.release (goal);
    EXPECT_NEAR (s.manager.getX(), -1.0f + 1.5f, 0.15f);
    EXPECT_NEAR (s.manager.getZ(), 1.0f, 0.15f);

    // The bare room: nothing picked, so the drag writes nothing.
    s.log.clear();
    ASSERT_TRUE (w.pressAndPick ({20, 150}));
    EXPECT_EQ (w.state().pickedItem, SceneMaths::nothingPicked);
    EXPECT_FALSE (w.state().pickHit);
    w.dragTo ({150, 150});
    w.release ({150, 150});
    EXPECT_EQ (s.log.countKind ("set"), 0);

    // A press that lies outside the view (the scene's handlers given it directly) reads no pixel.
    const auto outside = juce::Point<float> (-10.0f, 400.0f);
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(),
                                  outside,
                                  juce::ModifierKeys::leftButtonModifier,
                                  1.0f,
                                  0.0f,
                                  0.0f,
                                  0.0f,
                                  0.0f,
                                  &w.scene(),
                                  &w.scene(),
                                  now,
                                  outside,
                                  now,
                                  1,
                                  false);
    s.log.clear();
    w.scene().mouseDown (event);
    ASSERT_TRUE (waitUntil ([&] { return ! w.state().pickRequested; }));
    EXPECT_EQ (w.state().pickedItem, SceneMaths::nothingPicked);
    w.scene().mouseDrag (event);
    w.scene().mouseUp (event);
    EXPECT_EQ (s.log.countKind ("set"), 0);
    EXPECT_TRUE (s.log.everySetIsFramed());
}

TEST (RightPanAreaViewOnScreen, AmbisonicInputShowsTheTurningFigureAndDraggingTurnsIt)
{
    BareProcessor processor;
    test::FixedConfigManager manager (processor);
    manager.in = ChannelConfigId::firstAmbisonic;
    manager.out = ChannelConfigId::firstAmbisonic; // no loudspeakers drawn
    juce::ValueTree configState (ConfigStateIds::type);
    EditorsContext openGLContext;
    SceneWindow w (std::make_unique<RightPanAreaView> (&manager, configState, openGLContext), manager);
    w.show();
    if (! w.waitForFrames())
        GTEST_SKIP() << "no OpenGL context could be made here";
    ASSERT_TRUE (w.settle());
    const auto still = w.grab();

    // The figure's colour, 0.8 opaque over the light room, fills much of the middle.
    const juce::Colour figure (150, 202, 200);
    int figurePixels = 0;
    const juce::Rectangle<int> middle (100, 100, 100, 100);
    for (int y = middle.getY(); y < middle.getBottom(); ++y)
        for (int x = middle.getX(); x < middle.getRight(); ++x)
            figurePixels += distance (still.getPixelAt (x, y), figure) < 40 ? 1 : 0;
    EXPECT_GT (figurePixels, 500);

    // Any press picks the figure's solid quad (index 23), which the drag does not need: 50 pixels
    // to the right turn the yaw down by one radian, and the figure turns with it.
    ASSERT_TRUE (w.pressAndPick ({150, 150}));
    EXPECT_EQ (w.state().pickedItem, 23);
    w.dragTo ({200, 150});
    w.release ({200, 150});
    EXPECT_NEAR (manager.getValue (ParameterIds::yaw), -1.0f, 1e-4f);
    ASSERT_TRUE (w.settle());
    EXPECT_NEAR (w.state().sceneRotation[1], 1.0f, 1e-4f);
    EXPECT_GT (changedShare (still, w.grab(), middle), 0.05f);
}

TEST (RightPanAreaViewOnScreen, ContextsComeAndGoWithoutLeaksOrCrashes)
{
    const auto livePairs = SceneMesh::getNumLiveBufferPairs();
    {
        ProcessorScene s;
        auto& w = s.window;
        w.show();
        if (! w.waitForFrames())
            GTEST_SKIP() << "no OpenGL context could be made here";

        // Hiding the view closes its context; showing it makes a new one. A press may be pending.
        for (int round = 1; round <= 4; ++round)
        {
            EXPECT_EQ (w.scene().getNumContextsCreated(), round);
            EXPECT_TRUE (w.scene().hasGraphicsResources());
            EXPECT_EQ (SceneMesh::getNumLiveBufferPairs(), livePairs + meshesPerContext) << round;
            w.press ({150, 150});
            w.holder->setVisible (false);
            EXPECT_FALSE (w.scene().hasGraphicsResources());
            EXPECT_EQ (SceneMesh::getNumLiveBufferPairs(), livePairs) << round;
            w.release ({150, 150});
            w.holder->setVisible (true);
            ASSERT_TRUE (w.waitForFrames());
        }
    }
    EXPECT_EQ (SceneMesh::getNumLiveBufferPairs(), livePairs);

    // Views destroyed while their context comes up, and again right after their first frame.
    for (const int frames : {0, 1, 0, 1})
    {
        ProcessorScene s;
        s.window.show();
        if (frames > 0)
            ASSERT_TRUE (s.window.waitForFrames (frames));
    }
    EXPECT_EQ (SceneMesh::getNumLiveBufferPairs(), livePairs);
}

TEST (RightPanAreaViewOnScreen, ANewerViewTakesTheContextAndTheOlderOneLeavesItWhenDestroyed)
{
    const auto livePairs = SceneMesh::getNumLiveBufferPairs();
    DodarirAudioProcessor processor;
    auto& manager = *processor.getApvtsManager();
    EditorsContext openGLContext;
    NativeViewContext viewContext{&manager, processor, openGLContext};

    auto older = std::make_unique<SceneWindow> (rightPanAreaType().factory (viewContext).first, manager);
    older->show();
    if (! older->waitForFrames())
        GTEST_SKIP() << "no OpenGL context could be made here";

    // As when the script re-creates the element before it removes the old one.
    SceneWindow newer (rightPanAreaType().factory (viewContext).first, manager);
    EXPECT_FALSE (older->scene().hasGraphicsResources());
    newer.show();
    ASSERT_TRUE (newer.waitForFrames());
    older.reset();
    EXPECT_EQ (openGLContext.getTargetComponent(), newer.holder.get());
    // The newer one still draws what changes.
    const auto frames = newer.scene().getNumFramesRendered();
    manager.setValue (ParameterIds::x, 2.0f);
    EXPECT_TRUE (newer.settle());
    EXPECT_GT (newer.scene().getNumFramesRendered(), frames);
    EXPECT_EQ (SceneMesh::getNumLiveBufferPairs(), livePairs + meshesPerContext);
}

TEST (RightPanAreaViewOnScreen, AProgramThatFailsToBuildLeavesTheViewBlankAndIsLoggedOnce)
{
    LogCapture logged;
    const auto livePairs = SceneMesh::getNumLiveBufferPairs();
    ProcessorScene s;
    auto& w = s.window;
    w.scene().setShaderSources ("void main() { this is not a shader }", "void main() { nor is this }");
    w.show();
    if (! w.waitForFrames())
        GTEST_SKIP() << "no OpenGL context could be made here";

    w.holder->setVisible (false);
    w.holder->setVisible (true);
    ASSERT_TRUE (w.waitForFrames());
    EXPECT_EQ (w.scene().getNumContextsCreated(), 2);
    EXPECT_FALSE (w.scene().hasGraphicsResources());
    EXPECT_EQ (SceneMesh::getNumLiveBufferPairs(), livePairs);
    EXPECT_EQ (logged.count ("3-D scene: the shader program could not be built"), 1);

    // Blank: one colour all over.
    const auto frame = w.grab();
    ASSERT_TRUE (frame.isValid());
    const auto first = frame.getPixelAt (0, 0);
    int others = 0;
    for (int y = 0; y < frame.getHeight(); y += 3)
        for (int x = 0; x < frame.getWidth(); x += 3)
            others += frame.getPixelAt (x, y) == first ? 0 : 1;
    EXPECT_EQ (others, 0);

    // The mouse finds nothing and moves nothing.
    s.log.clear();
    ASSERT_TRUE (w.pressAndPick ({150, 150}));
    w.dragTo ({200, 100});
    w.release ({200, 100});
    EXPECT_EQ (s.log.countKind ("set"), 0);
}

namespace
{
/** A 3-D view of a manager that holds any pair of configurations, the buses' widths aside. */
struct FixedScene
{
    FixedScene (int in, int out)
    {
        manager.in = in;
        manager.out = out;
    }

    BareProcessor processor;
    test::FixedConfigManager manager{processor};
    juce::ValueTree configState{ConfigStateIds::type};
    EditorsContext openGLContext;
    SceneWindow window{std::make_unique<RightPanAreaView> (&manager, configState, openGLContext), manager};
};

/** The mean position of the pixels of an area that clearly differ between two pictures. */
juce::Point<float> changedCentroid (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    juce::Point<double> sum;
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (distance (a.getPixelAt (x, y), b.getPixelAt (x, y)) > 40)
            {
                sum += {static_cast<double> (x), static_cast<double> (y)};
                ++count;
            }
    return count == 0 ? juce::Point<float>() : (sum / static_cast<double> (count)).toFloat();
}

constexpr int noLoudspeakers = ChannelConfigId::firstAmbisonic;
constexpr double floorHeight = -3.0, shadowLift = 0.1;
} // namespace

TEST (RightPanAreaViewOnScreen, LoudspeakerIconsSitFifteenPercentOutsideTheirRoomPositions)
{
    FixedScene s (ChannelConfigId::stereo, ChannelConfigId::stereo);
    auto& w = s.window;
    // The sources high above the loudspeakers, the same in both pictures.
    s.manager.setValue (ParameterIds::z, 2.5f);
    w.show();
    if (! w.waitForFrames())
        GTEST_SKIP() << "no OpenGL context could be made here";
    ASSERT_TRUE (w.settle());
    const auto withLoudspeakers = w.grab();
    s.manager.out = noLoudspeakers;
    ASSERT_TRUE (w.settle());
    const auto without = w.grab();

    // The two icons' distance apart tells the spread from the room positions (about 4 pixels).
    const auto speakers = getSpeakerPositions (ChannelConfigId::stereo);
    ASSERT_EQ (speakers.size(), 2u);
    const auto apart = [] (auto toScene, const std::vector<Position3D>& positions)
    {
        return SceneWindow::pixelOf (toScene (positions[1]))
            .getDistanceFrom (SceneWindow::pixelOf (toScene (positions[0])));
    };
    const auto spread = static_cast<float> (apart (SceneMaths::toSpeakerScenePosition, speakers));
    const auto plain = static_cast<float> (apart (SceneMaths::toScenePosition, speakers));
    ASSERT_GT (spread - plain, 3.0f);

    const auto left = changedCentroid (withLoudspeakers, without, {100, 130, 50, 40});
    const auto right = changedCentroid (withLoudspeakers, without, {150, 130, 50, 40});
    const auto measured = left.getDistanceFrom (right);
    EXPECT_NEAR (measured, spread, 1.5f) << "the room positions' icons would be " << plain << " apart";
}

TEST (RightPanAreaViewOnScreen, EverySourceAndTheHandleCastAShadowOnTheFloor)
{
    FixedScene s (ChannelConfigId::stereo, noLoudspeakers);
    auto& w = s.window;
    s.manager.setValue (ParameterIds::x, -1.5f);
    s.manager.setValue (ParameterIds::z, 1.0f);
    w.show();
    if (! w.waitForFrames())
        GTEST_SKIP() << "no OpenGL context could be made here";
    ASSERT_TRUE (w.settle());
    const auto leftPicture = w.grab();
    const auto left = w.state();
    s.manager.setValue (ParameterIds::x, 1.5f);
    s.manager.setValue (ParameterIds::z, -1.0f);
    ASSERT_TRUE (w.settle());
    const auto rightPicture = w.grab();
    const auto right = w.state();

    // Straight under each, on the floor: a shadow that went with the group.
    for (const auto* state : {&left, &right})
    {
        auto casters = state->sourcePositions;
        casters.push_back (state->groupPosition);
        ASSERT_EQ (casters.size(), 3u);
        for (const auto& p : casters)
        {
            const auto shadow =
                juce::Rectangle<int> (5, 5).withCentre (SceneWindow::pixelOf ({p.x, floorHeight, p.z - shadowLift}));
            EXPECT_GT (changedShare (leftPicture, rightPicture, shadow), 0.3f) << shadow.toString();
        }
    }
}

TEST (RightPanAreaViewOnScreen, TheLowFrequencySourceShowsNoGlow)
{
    // "6.1ch(Music)": L, R, the low-frequency channel at the listener, and four more around.
    FixedScene s (16, noLoudspeakers);
    auto& w = s.window;
    s.manager.setValue (ParameterIds::width, 3.0f); // the others far from it
    w.show();
    if (! w.waitForFrames())
        GTEST_SKIP() << "no OpenGL context could be made here";
    ASSERT_TRUE (w.settle());
    const auto state = w.state();
    ASSERT_EQ (state.sourcePositions.size(), 7u);
    const auto picture = w.grab();

    // The glow is the cyan ring around a badge; the room, the badges and the handle have none of it.
    const auto glowPixels = [&picture] (const Position3D& position)
    {
        const auto area = SceneWindow::squareOf (position, 0.9).getIntersection (picture.getBounds());
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = picture.getPixelAt (x, y);
                count += std::min (c.getGreen(), c.getBlue()) > c.getRed() + 40 ? 1 : 0;
            }
        return count;
    };
    EXPECT_GT (glowPixels (state.sourcePositions[0]), 20) << "L";
    EXPECT_GT (glowPixels (state.sourcePositions[1]), 20) << "R";
    EXPECT_LT (glowPixels (state.sourcePositions[2]), 3) << "the low-frequency channel";
}

TEST (RightPanAreaViewOnScreen, DrawsWhenTheSceneChangesAndNeverFasterThanTheDisplay)
{
    FixedScene s (ChannelConfigId::stereo, ChannelConfigId::stereo);
    auto& w = s.window;
    w.show();
    if (! w.waitForFrames())
        GTEST_SKIP() << "no OpenGL context could be made here";
    ASSERT_TRUE (w.settle());

    // Left alone, while the view copies the same state 30 times a second: nothing to draw.
    const auto still = w.scene().getNumFramesRendered();
    pumpFor (1000);
    EXPECT_LE (w.scene().getNumFramesRendered() - still, 2);

    // Moved at every turn of the message loop, far more often than any display shows: the frames
    // follow, one display refresh apart at the most. (A slow machine only draws fewer.)
    using Clock = FramePacer::Clock;
    const auto interval = w.scene().getFramePacer().getMinimumInterval();
    const auto moving = w.scene().getNumFramesRendered();
    const auto start = Clock::now();
    float x = -2.0f;
    pumpUntil (
        [&]
        {
            x = x > 2.0f ? -2.0f : x + 0.01f;
            s.manager.setValue (ParameterIds::x, x);
            w.view->timerCallback();
            return false;
        },
        1000);
    const auto frames = w.scene().getNumFramesRendered() - moving;
    const auto allowed = static_cast<int> ((Clock::now() - start) / interval) + 2;
    EXPECT_GT (frames, 0);
    EXPECT_LE (frames, allowed);
    EXPECT_TRUE (w.settle());
}

TEST (RightPanAreaViewOnScreen, TheSkinFollowsTheDarkModeHoweverFastItFlips)
{
    FixedScene s (ChannelConfigId::stereo, noLoudspeakers);
    auto& w = s.window;
    w.show();
    if (! w.waitForFrames())
        GTEST_SKIP() << "no OpenGL context could be made here";
    ASSERT_TRUE (w.settle());
    const auto light = w.grab();

    // The far wall's upper corner shows nothing but the room picture.
    const juce::Rectangle<int> wall (70, 70, 30, 30);
    s.configState.setProperty (ConfigStateIds::isDark, true, nullptr);
    ASSERT_TRUE (w.waitUntilDrawn());
    EXPECT_GT (changedShare (light, w.grab(), wall), 0.9f);

    // Flipped while frames are being drawn, ending light.
    for (int flip = 1; flip <= 40; ++flip)
    {
        s.configState.setProperty (ConfigStateIds::isDark, flip % 2 == 1, nullptr);
        pumpFor (flip % 7);
    }
    ASSERT_TRUE (w.waitUntilDrawn());
    EXPECT_LT (changedShare (light, w.grab(), wall), 0.01f);
}
