/*
 * Drives each script-made label type through a real desktop window with generated mouse, wheel and
 * key events, and checks what reaches the ApvtsManager. LabelBench builds a view with its
 * registered factory after setting the channel config, puts it on screen, and applies script
 * properties through an offscreen paint. A ParameterEventLog on the processor records begin, set
 * and end events, so each test can count gestures and check that every write is framed by one.
 * Presets and Readings are small functions that set up and read the manager, which lets each case
 * table pair an edit with an expected value. The tests cover sensitivities, wrap-around, clamping,
 * Ctrl-click resets, typed text, activity, retargeting and teardown.
 */
#include "core/ApvtsManager.h"
#include "core/ChannelConfigs.h"
#include "core/ParameterIds.h"
#include "plugin/DodarirAudioProcessor.h"
#include "support/MessageLoop.h"
#include "support/ParameterEventLog.h"
#include "support/ScreenGrabber.h"
#include "ui/LabelViewBase.h"
#include "ui/NativeViewRegistry.h"

#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>

using namespace zozavodi;

namespace
{
constexpr double pi = 3.141592653589793;
// Shift selects the fine drag and wheel steps, and Ctrl on a click resets the value, as the cases
// below show.
const juce::ModifierKeys none, shift (juce::ModifierKeys::shiftModifier), ctrl (juce::ModifierKeys::ctrlModifier);

// Searches the registry by name and throws on a miss, so a mistyped type fails loudly instead of
// yielding a bad reference.
const NativeViewType& viewType (const juce::String& name)
{
    for (const auto& type : getNativeViewTypes())
        if (name == type.name)
            return type;
    throw std::invalid_argument ("no view type " + name.toStdString());
}

// One label as the script makes it: built by its registered factory, laid out, shown in a window
// of its own, with its script properties applied by a paint. The mouse reaches it through the
// window, as a user's would, so the events pass through the label child to the view's listener.
class LabelBench
{
public:
    // The label's window is 80x24, so the centre used for presses is (40,12), and the font checks
    // below scale with the height.
    static constexpr int width = 80, height = 24;

    explicit LabelBench (const juce::String& type,
                         const juce::String& paramId = {},
                         int inputConfig = ChannelConfigId::stereo)
    {
        // The default mono input leaves the rotation and the scales inactive.
        manager.setChannelConfig (0, inputConfig);
        // The activity tests depend on the config, so a refused one would make their expectations
        // meaningless.
        if (manager.getCurrentChannelConfig (0) != inputConfig)
            throw std::logic_error ("input configuration not taken");

        auto pair = viewType (type).factory (context);
        shadow = std::move (pair.second);
        // The view owns the object; label is a second, non-owning pointer into it and is valid
        // only while view holds it.
        view.reset (pair.first.release());
        label = dynamic_cast<LabelViewBase*> (view.get());
        if (label == nullptr)
            throw std::logic_error (type.toStdString() + " built no label view");

        installHostXErrorHandler();
        view->setBounds (100, 100, width, height);
        // Putting the view on the desktop gives it the peer that send and turnWheel call through
        // getPeer.
        view->addToDesktop (0);
        view->setVisible (true);
        // The mouse starts up, whatever an earlier bench destroyed mid-press left it at.
        release ({-1, -1});
        // An empty id sends nothing, which is what the position label types get.
        if (paramId.isNotEmpty())
            setProperty ("paramId", paramId);
        // Setup itself may write to parameters, so the log starts empty only after it.
        log.clear();
    }

    // send and turnWheel write the static modifier state; resetting it keeps a later test from
    // starting with a button or key held.
    ~LabelBench() { juce::ModifierKeys::currentModifiers = {}; }

    void setProperty (const juce::Identifier& name, const juce::var& value)
    {
        view->setProperty (name, value);
        // The property only takes effect once the view paints, so each change is followed by a
        // paint.
        applyProperties();
    }

    // The view reads its properties when it paints.
    void applyProperties()
    {
        // The image is thrown away; only the paint's side effect of reading the properties
        // matters.
        juce::Image image (juce::Image::ARGB, view->getWidth(), view->getHeight(), true);
        juce::Graphics g (image);
        view->paintEntireComponent (g, false);
    }

    //==========================================================================
    void press (juce::Point<int> position, juce::ModifierKeys keys = {}) { send (position, keys, true); }
    // Sent as a button-down event at a new point, so the view sees a move with the button held.
    void dragTo (juce::Point<int> position, juce::ModifierKeys keys = {}) { send (position, keys, true); }
    void release (juce::Point<int> position, juce::ModifierKeys keys = {}) { send (position, keys, false); }

    // Press and release at the same point with no move; per the test below, this is the only
    // gesture that opens the editor.
    void click (juce::ModifierKeys keys = {})
    {
        press (centre, keys);
        release (centre, keys);
    }

    // A press at the centre, dragged by (dx, dy) in one move, released there.
    void dragBy (int dx, int dy, juce::ModifierKeys keys = {})
    {
        // The drag arrives as one move event, so the view sees a single jump of (dx, dy) rather
        // than a series of steps.
        press (centre, keys);
        dragTo (centre + juce::Point<int> (dx, dy), keys);
        release (centre + juce::Point<int> (dx, dy), keys);
    }

    // Per the cases below, a negative deltaY raises the value and a positive one lowers it, by the
    // label's wheel sensitivity times deltaY.
    void turnWheel (float deltaY, juce::ModifierKeys keys = {})
    {
        juce::ModifierKeys::currentModifiers = keys;
        // Zero-initialised, so only deltaY carries a value.
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = deltaY;
        view->getPeer()->handleMouseWheel (
            juce::MouseInputSource::InputSourceType::mouse, centre.toFloat(), nextTime(), wheel);
    }

    //==========================================================================
    juce::TextEditor* editor() { return label->getLabel().getCurrentTextEditor(); }

    // Opens the editor with a click, replaces its text, and closes it with the key given, as the
    // user would: the label takes the text when the editor closes. The log keeps only what the
    // typing wrote (the opening click is a press of its own, with an empty gesture).
    void type (const juce::String& text, int closingKey = juce::KeyPress::returnKey)
    {
        click();
        // A failed ASSERT in this helper returns only from the helper, so the caller goes on; the
        // cases still fail through their own checks.
        ASSERT_NE (editor(), nullptr) << "a click opens the editor";
        // Cleared after the click because the opening press writes an empty gesture of its own.
        log.clear();
        // The false argument suppresses the editor's text-change message, so only the closing key
        // commits the text.
        editor()->setText (text, false);
        // The key goes straight to the editor; the cases show Escape commits the text as Return
        // does.
        editor()->keyPressed (juce::KeyPress (closingKey));
        // Pumps the message loop until the label reports that editing has ended.
        ASSERT_TRUE (pumpUntil ([this] { return ! label->isEditing(); })) << "the editor closes";
    }

    // The refresh runs on the label's timer.
    bool waitForText (const juce::String& expected)
    {
        // Returns false if the label's timer never shows the expected text within pumpUntil's
        // limit.
        return pumpUntil ([&] { return label->getLabel().getText() == expected; });
    }

    // Active values take the script's colour and inactive ones the grey 0xff888888, per the tests
    // below.
    juce::Colour textColour() const { return label->getLabel().findColour (juce::Label::textColourId); }

    DodarirAudioProcessor processor;
    // Refers into the processor, which is declared first and so outlives it.
    ApvtsManager& manager = *processor.getApvtsManager();
    juce::OpenGLContext openGLContext;
    NativeViewContext context{&manager, processor, openGLContext};
    // Declared before the view, so it is still alive when the view is destroyed and any gesture
    // ends that destruction writes are recorded.
    test::ParameterEventLog log{processor};
    // Destroyed before the log and the processor; shadow, declared after it, goes first.
    std::unique_ptr<blueprint::View> view;
    std::unique_ptr<blueprint::ShadowView> shadow;
    // Non-owning view of the same object as the view member; null until the constructor's cast
    // succeeds.
    LabelViewBase* label = nullptr;
    const juce::Point<int> centre{width / 2, height / 2};

private:
    void send (juce::Point<int> position, juce::ModifierKeys keys, bool buttonDown)
    {
        // The framework takes the keys from the global state and the buttons from the event.
        const auto mods =
            buttonDown ? keys.withFlags (juce::ModifierKeys::leftButtonModifier) : keys.withoutMouseButtons();
        // Written before the event because the framework reads keys from this global state, while
        // the buttons come from the event itself.
        juce::ModifierKeys::currentModifiers = mods;
        view->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                           position.toFloat(),
                                           mods,
                                           juce::MouseInputSource::defaultPressure,
                                           juce::MouseInputSource::defaultOrientation,
                                           nextTime());
    }

    // Far enough apart that no two presses make a double click.
    juce::int64 nextTime() { return time += 1000; }

    // Starts at the current time, and nextTime advances it by 1000 ms per event.
    juce::int64 time = juce::Time::currentTimeMillis();
};

using Preset = std::function<void (ApvtsManager&)>;
using Reading = std::function<float (ApvtsManager&)>;

// Captures the id pointer, so the id must outlive the Reading; the ParameterIds constants and
// string literals used here do.
Reading parameter (const char* id)
{
    return [id] (ApvtsManager& m) { return m.getValue (id); };
}

// For cases that start from the manager's defaults.
const Preset nothing = [] (ApvtsManager&) {};

// Derived readings that the manager computes from the x, y and z parameters.
const Reading azimuth = [] (ApvtsManager& m) { return m.getAzimuth(); };
const Reading elevation = [] (ApvtsManager& m) { return m.getElevation(); };
const Reading radius = [] (ApvtsManager& m) { return m.getRadius(); };

// The group offset one unit in front of the listener: azimuth 0, elevation 0, radius 1.
const Preset oneInFront = [] (ApvtsManager& m) { m.setValue (ParameterIds::y, 1.0f); };

// The value is written with no gesture, as setup before the log is cleared.
Preset setParameter (const char* id, float value)
{
    return [id, value] (ApvtsManager& m) { m.setValue (id, value); };
}

// The parameters each label's gesture covers.
constexpr int plainGesture = 1, scaleGesture = 3, positionGesture = 3;
} // namespace

TEST (LabelViewOnScreen, MouseEditsEachKindOfLabelInOneGesture)
{
    struct Case
    {
        const char* name;
        const char* type;
        const char* paramId;
        Preset setup;
        std::function<void (LabelBench&)> edit;
        Reading read;
        double expected;
        int gestureParameters;
    };
    // A negative count drags down, as the radius case below uses.
    const auto dragUp = [] (int pixels, juce::ModifierKeys keys = {})
    { return [=] (LabelBench& b) { b.dragBy (0, -pixels, keys); }; };
    const auto dragRight = [] (int pixels) { return [=] (LabelBench& b) { b.dragBy (pixels, 0); }; };
    const auto wheel = [] (float deltaY, juce::ModifierKeys keys = {})
    { return [=] (LabelBench& b) { b.turnWheel (deltaY, keys); }; };
    // From the sensitivities below, 2 px make one drag step: gain 100 px up is 50 x 0.025 = 1.25,
    // and fine is 50 x 0.0025 = 0.125. Moving right counts up and moving down counts down, so 10
    // right and 10 down cancel to 0. Yaw 3.0 + 5 x 0.06 = 3.3 wraps by -2 pi, and roll -3.0 - 0.5
    // x 1.0 wraps by +2 pi. Width is 1 + 15 x 0.033 = 1.495. Radius dragged down 100 px is 1 - 50
    // x 0.045 = -1.25, which is clamped to 0, and a wheel of 0.5 gives 1 - 0.75 = 0.25.
    const Case cases[]{
        {"gain 100 px up",
         "GenericLabelView",
         ParameterIds::masterGain,
         nothing,
         dragUp (100),
         parameter (ParameterIds::masterGain),
         1.25,
         plainGesture},
        {"gain 100 px up, fine",
         "GenericLabelView",
         ParameterIds::masterGain,
         nothing,
         dragUp (100, shift),
         parameter (ParameterIds::masterGain),
         0.125,
         plainGesture},
        {"gain 10 right 10 down",
         "GenericLabelView",
         ParameterIds::masterGain,
         nothing,
         [] (LabelBench& b) { b.dragBy (10, 10); },
         parameter (ParameterIds::masterGain),
         0.0,
         plainGesture},
        {"gain wheel",
         "GenericLabelView",
         ParameterIds::masterGain,
         nothing,
         wheel (1.0f),
         parameter (ParameterIds::masterGain),
         -1.2,
         plainGesture},
        {"gain wheel, fine",
         "GenericLabelView",
         ParameterIds::masterGain,
         nothing,
         wheel (-1.0f, shift),
         parameter (ParameterIds::masterGain),
         0.12,
         plainGesture},
        {"yaw past +pi continues from -pi",
         "RadianLabelView",
         ParameterIds::yaw,
         setParameter (ParameterIds::yaw, 3.0f),
         dragRight (10),
         parameter (ParameterIds::yaw),
         3.3 - 2.0 * pi,
         plainGesture},
        {"pitch 100 px up, fine",
         "RadianLabelView",
         ParameterIds::pitch,
         nothing,
         dragUp (100, shift),
         parameter (ParameterIds::pitch),
         0.1,
         plainGesture},
        {"roll wheel past -pi",
         "RadianLabelView",
         ParameterIds::roll,
         setParameter (ParameterIds::roll, -3.0f),
         wheel (0.5f),
         parameter (ParameterIds::roll),
         -3.5 + 2.0 * pi,
         plainGesture},
        {"width 30 px up",
         "ScaleLabelView",
         ParameterIds::width,
         nothing,
         dragUp (30),
         parameter (ParameterIds::width),
         1.495,
         scaleGesture},
        {"depth wheel, fine",
         "ScaleLabelView",
         ParameterIds::depth,
         nothing,
         wheel (-1.0f, shift),
         parameter (ParameterIds::depth),
         1.17,
         scaleGesture},
        {"azimuth 20 px up", "AzimuthLabelView", nullptr, oneInFront, dragUp (20), azimuth, 0.45, positionGesture},
        {"elevation 20 px up",
         "ElevationLabelView",
         nullptr,
         oneInFront,
         dragUp (20),
         elevation,
         0.45,
         positionGesture},
        {"elevation wheel, fine",
         "ElevationLabelView",
         nullptr,
         oneInFront,
         wheel (-1.0f, shift),
         elevation,
         0.15,
         positionGesture},
        {"radius 20 px up", "RadiusLabelView", nullptr, oneInFront, dragUp (20), radius, 1.45, positionGesture},
        {"radius dragged below 0 stops at the listener",
         "RadiusLabelView",
         nullptr,
         oneInFront,
         dragUp (-100),
         radius,
         0.0,
         positionGesture},
        {"radius wheel", "RadiusLabelView", nullptr, oneInFront, wheel (0.5f), radius, 0.25, positionGesture},
    };

    for (const auto& c : cases)
    {
        // A fresh bench per case, so no edit carries over into the next.
        LabelBench bench (c.type, c.paramId);
        c.setup (bench.manager);
        // Cleared after the preset so only the edit's own events are counted.
        bench.log.clear();

        c.edit (bench);

        EXPECT_NEAR (c.read (bench.manager), c.expected, 1.0e-3) << c.name;
        // Scale and position edits each frame three parameters, so there is one begin and one end
        // per parameter in the gesture.
        EXPECT_EQ (bench.log.countKind ("begin"), c.gestureParameters) << c.name;
        EXPECT_EQ (bench.log.countKind ("end"), c.gestureParameters) << c.name;
        // Checks that no set event in the log falls outside a begin and end pair.
        EXPECT_TRUE (bench.log.everySetIsFramed()) << c.name;
        EXPECT_FALSE (bench.label->isEditing()) << c.name << ": an edit by mouse opens no editor";
    }
}

TEST (LabelViewOnScreen, EveryLabelTypeMovesByItsFourSensitivities)
{
    // Each type as the registry builds it: 20 px up moves by 10 x the drag sensitivity, one wheel
    // step towards the user by the wheel sensitivity, Shift picking the fine ones.
    struct Sensitivities
    {
        const char* type;
        const char* paramId;
        Preset setup;
        Reading read;
        double start, drag, fineDrag, wheel, fineWheel;
    };
    const Sensitivities types[]{
        {"GenericLabelView",
         ParameterIds::masterGain,
         nothing,
         parameter (ParameterIds::masterGain),
         0.0,
         0.025,
         0.0025,
         1.2,
         0.12},
        {"RadianLabelView", ParameterIds::pitch, nothing, parameter (ParameterIds::pitch), 0.0, 0.06, 0.002, 1.0, 0.01},
        {"ScaleLabelView",
         ParameterIds::depth,
         nothing,
         parameter (ParameterIds::depth),
         1.0,
         0.033,
         0.0033,
         1.7,
         0.17},
        {"AzimuthLabelView", nullptr, oneInFront, azimuth, 0.0, 0.045, 0.0045, 1.5, 0.15},
        {"ElevationLabelView", nullptr, oneInFront, elevation, 0.0, 0.045, 0.0045, 1.5, 0.15},
        {"RadiusLabelView", nullptr, oneInFront, radius, 1.0, 0.045, 0.0045, 1.5, 0.15},
    };
    const std::pair<const char*, std::function<void (LabelBench&)>> edits[]{
        {"drag", [] (LabelBench& b) { b.dragBy (0, -20); }},
        {"fine drag", [] (LabelBench& b) { b.dragBy (0, -20, shift); }},
        {"wheel", [] (LabelBench& b) { b.turnWheel (-1.0f); }},
        {"fine wheel", [] (LabelBench& b) { b.turnWheel (-1.0f, shift); }},
    };

    for (const auto& t : types)
    {
        // A 20 px drag is 10 steps, so the expected change is 10 times the drag sensitivity; one
        // wheel step of -1.0 adds the wheel sensitivity itself.
        const double expectedChange[]{10.0 * t.drag, 10.0 * t.fineDrag, t.wheel, t.fineWheel};
        for (size_t k = 0; k < std::size (edits); ++k)
        {
            // A new bench per edit, so each edit starts from the type's start value.
            LabelBench bench (t.type, t.paramId);
            t.setup (bench.manager);
            edits[k].second (bench);
            EXPECT_NEAR (t.read (bench.manager), t.start + expectedChange[k], 1.0e-4)
                << t.type << ", " << edits[k].first;
        }
    }
}

TEST (LabelViewOnScreen, ALabelDestroyedMidPressLeavesNoGestureOpen)
{
    const std::pair<const char*, const char*> types[]{
        {"GenericLabelView", ParameterIds::masterGain},
        {"RadianLabelView", ParameterIds::yaw},
        {"ScaleLabelView", ParameterIds::width},
        {"AzimuthLabelView", nullptr},
        {"ElevationLabelView", nullptr},
        {"RadiusLabelView", nullptr},
    };
    for (const auto& [type, paramId] : types)
    {
        LabelBench bench (type, paramId);
        // Applied to every type so the position labels start with radius 1; it is harmless for the
        // others.
        oneInFront (bench.manager);
        bench.log.clear();
        bench.press (bench.centre);
        // The drag is never released, so the gesture is still open when the view is destroyed.
        bench.dragTo (bench.centre + juce::Point<int> (0, -10));
        // Without this check, a drag that never began would pass the balance check with zero on
        // both sides.
        ASSERT_GT (bench.log.countKind ("begin"), 0) << type;
        // Destroying the view mid-press must close the open gesture, so the ends balance the
        // begins.
        bench.view.reset();
        EXPECT_EQ (bench.log.countKind ("end"), bench.log.countKind ("begin")) << type;
        EXPECT_TRUE (bench.log.everySetIsFramed()) << type;
    }
}

TEST (LabelViewOnScreen, ScaleEditsFollowTheLinks)
{
    LabelBench bench ("ScaleLabelView", ParameterIds::width);
    // With only the width-height link on, the drag moves width and height together and leaves
    // depth at 1.
    bench.manager.setBoolValue (ParameterIds::widthHeightLink, true);
    bench.log.clear();

    bench.dragBy (0, -30);

    EXPECT_NEAR (bench.manager.getValue (ParameterIds::width), 1.495f, 1.0e-3f);
    EXPECT_NEAR (bench.manager.getValue (ParameterIds::height), 1.495f, 1.0e-3f);
    EXPECT_FLOAT_EQ (bench.manager.getValue (ParameterIds::depth), 1.0f);
    EXPECT_TRUE (bench.log.everySetIsFramed());
}

TEST (LabelViewOnScreen, AzimuthDragMovesTheOffsetRoundTheListener)
{
    LabelBench bench ("AzimuthLabelView");
    oneInFront (bench.manager);

    // 10 steps of 0.045 turn the azimuth from 0 to 0.45 at radius 1. So x = sin 0.45 and y = cos
    // 0.45, showing that the azimuth is measured from +y towards +x.
    bench.dragBy (0, -20);

    EXPECT_NEAR (bench.manager.getX(), std::sin (0.45), 1.0e-3);
    EXPECT_NEAR (bench.manager.getY(), std::cos (0.45), 1.0e-3);
    EXPECT_NEAR (bench.manager.getZ(), 0.0, 1.0e-3);
}

TEST (LabelViewOnScreen, CtrlClickResetsInsideOneGestureAndOpensNoEditor)
{
    struct Case
    {
        const char* type;
        const char* paramId;
        Preset setup;
        Reading read;
        double expected;
    };
    // Each value resets to its default: gain 0, yaw 0, depth 1, and the position to azimuth 0,
    // elevation 0 or radius 0. Each preset moves the value away from that default first.
    const Case cases[]{
        {"GenericLabelView",
         ParameterIds::masterGain,
         setParameter (ParameterIds::masterGain, 5.0f),
         parameter (ParameterIds::masterGain),
         0.0},
        {"RadianLabelView",
         ParameterIds::yaw,
         setParameter (ParameterIds::yaw, 1.0f),
         parameter (ParameterIds::yaw),
         0.0},
        {"ScaleLabelView",
         ParameterIds::depth,
         setParameter (ParameterIds::depth, 2.5f),
         parameter (ParameterIds::depth),
         1.0},
        {"AzimuthLabelView", nullptr, setParameter (ParameterIds::x, 1.0f), azimuth, 0.0},
        {"ElevationLabelView", nullptr, setParameter (ParameterIds::z, 1.0f), elevation, 0.0},
        {"RadiusLabelView", nullptr, setParameter (ParameterIds::x, 1.0f), radius, 0.0},
    };

    for (const auto& c : cases)
    {
        LabelBench bench (c.type, c.paramId);
        c.setup (bench.manager);
        bench.log.clear();

        bench.click (ctrl);

        EXPECT_NEAR (c.read (bench.manager), c.expected, 1.0e-4) << c.type;
        EXPECT_TRUE (bench.log.everySetIsFramed()) << c.type;
        // Ensures the reset really wrote something, not merely that nothing was written outside a
        // gesture.
        EXPECT_GT (bench.log.countKind ("set"), 0) << c.type;
        EXPECT_FALSE (bench.label->isEditing()) << c.type;
        // A Ctrl-click must not be taken as the plain click that opens the editor.
        EXPECT_EQ (bench.editor(), nullptr) << c.type;
    }
}

TEST (LabelViewOnScreen, RadiusCtrlClickPutsTheGroupAtTheListenerAndKeepsItsDirection)
{
    LabelBench bench ("RadiusLabelView");
    bench.manager.setValue (ParameterIds::x, 1.0f);
    bench.click (ctrl);

    EXPECT_NEAR (bench.manager.getX(), 0.0f, 1.0e-4f);
    EXPECT_NEAR (bench.manager.getY(), 0.0f, 1.0e-4f);
    EXPECT_NEAR (bench.manager.getZ(), 0.0f, 1.0e-4f);
    // All three coordinates are zero after the reset, yet the azimuth still reads pi/2, the
    // direction of x = 1.
    EXPECT_NEAR (bench.manager.getAzimuth(), pi / 2.0, 1.0e-4);
}

TEST (LabelViewOnScreen, OnlyAClickThatDoesNotMoveOpensTheEditor)
{
    LabelBench bench ("GenericLabelView", ParameterIds::masterGain);

    bench.press (bench.centre);
    // A release 1 px from the press counts as a move, so no editor opens.
    bench.release (bench.centre + juce::Point<int> (1, 0));
    EXPECT_FALSE (bench.label->isEditing());

    bench.click();
    EXPECT_TRUE (bench.label->isEditing());
    ASSERT_NE (bench.editor(), nullptr);

    // While typing, the mouse edits nothing.
    bench.log.clear();
    bench.turnWheel (1.0f);
    // Once the editor is open, the wheel writes no parameter events at all.
    EXPECT_TRUE (bench.log.events.empty());
}

TEST (LabelViewOnScreen, TypedTextIsTakenWhenTheEditorClosesAndBadTextChangesNothing)
{
    struct Case
    {
        const char* type;
        const char* paramId;
        Preset setup;
        const char* text;
        int closingKey;
        Reading read;
        double expected;
        int gestureParameters; // 0: nothing is written
    };
    const auto gain = parameter (ParameterIds::masterGain);
    const auto gainAt2 = setParameter (ParameterIds::masterGain, 2.0f);
    // Closing keys for the cases; both keys commit the typed text.
    const int ret = juce::KeyPress::returnKey, esc = juce::KeyPress::escapeKey;

    // Gain clamps to -20..12, so "-30" gives -20 and "1e300" gives 12. A trailing unit is accepted
    // but a leading one is not, a comma serves as the decimal point, and "1,000.5" is refused.
    // Radian and angle texts are in degrees: yaw "270" is clamped to pi while azimuth "270" wraps
    // to -pi/2. Width "7" is clamped to 3, and radius "-1" gives 0.
    const Case cases[]{
        {"GenericLabelView", ParameterIds::masterGain, gainAt2, "6", ret, gain, 6.0, plainGesture},
        {"GenericLabelView", ParameterIds::masterGain, gainAt2, "4", esc, gain, 4.0, plainGesture},
        {"GenericLabelView", ParameterIds::masterGain, gainAt2, "-3.5dB", ret, gain, -3.5, plainGesture},
        {"GenericLabelView", ParameterIds::masterGain, gainAt2, "  .5", ret, gain, 0.5, plainGesture},
        {"GenericLabelView", ParameterIds::masterGain, gainAt2, "-30", ret, gain, -20.0, plainGesture},
        {"GenericLabelView", ParameterIds::masterGain, gainAt2, "1e300", ret, gain, 12.0, plainGesture},
        {"GenericLabelView", ParameterIds::masterGain, gainAt2, "abc", ret, gain, 2.0, 0},
        {"GenericLabelView", ParameterIds::masterGain, gainAt2, "", ret, gain, 2.0, 0},
        {"GenericLabelView", ParameterIds::masterGain, gainAt2, "dB 3", ret, gain, 2.0, 0},
        {"GenericLabelView", ParameterIds::masterGain, gainAt2, "-", ret, gain, 2.0, 0},
        {"GenericLabelView", ParameterIds::masterGain, gainAt2, "nan", ret, gain, 2.0, 0},
        {"GenericLabelView", ParameterIds::masterGain, gainAt2, "-inf", esc, gain, 2.0, 0},
        {"GenericLabelView", ParameterIds::masterGain, gainAt2, "1e999", ret, gain, 2.0, 0},
        {"GenericLabelView", ParameterIds::masterGain, gainAt2, "-6,5", ret, gain, -6.5, plainGesture},
        {"GenericLabelView", ParameterIds::masterGain, gainAt2, "1,000.5", ret, gain, 2.0, 0},
        {"RadianLabelView",
         ParameterIds::yaw,
         setParameter (ParameterIds::yaw, 0.0f),
         "90",
         ret,
         parameter (ParameterIds::yaw),
         pi / 2.0,
         plainGesture},
        {"RadianLabelView",
         ParameterIds::yaw,
         setParameter (ParameterIds::yaw, 0.0f),
         "-45.5",
         ret,
         parameter (ParameterIds::yaw),
         -45.5 * pi / 180.0,
         plainGesture},
        {"RadianLabelView",
         ParameterIds::yaw,
         setParameter (ParameterIds::yaw, 0.0f),
         "10,5",
         ret,
         parameter (ParameterIds::yaw),
         10.5 * pi / 180.0,
         plainGesture},
        {"RadianLabelView",
         ParameterIds::yaw,
         setParameter (ParameterIds::yaw, 0.0f),
         "270",
         ret,
         parameter (ParameterIds::yaw),
         pi,
         plainGesture},
        {"RadianLabelView",
         ParameterIds::yaw,
         setParameter (ParameterIds::yaw, 1.0f),
         "north",
         ret,
         parameter (ParameterIds::yaw),
         1.0,
         0},
        {"ScaleLabelView",
         ParameterIds::width,
         nothing,
         "2.4",
         ret,
         parameter (ParameterIds::width),
         2.4,
         scaleGesture},
        {"ScaleLabelView", ParameterIds::width, nothing, "7", esc, parameter (ParameterIds::width), 3.0, scaleGesture},
        {"ScaleLabelView",
         ParameterIds::width,
         nothing,
         "1,5",
         ret,
         parameter (ParameterIds::width),
         1.5,
         scaleGesture},
        {"ScaleLabelView", ParameterIds::width, nothing, "x2", ret, parameter (ParameterIds::width), 1.0, 0},
        {"AzimuthLabelView", nullptr, oneInFront, "90", ret, azimuth, pi / 2.0, positionGesture},
        {"AzimuthLabelView", nullptr, oneInFront, "270", ret, azimuth, -pi / 2.0, positionGesture},
        {"AzimuthLabelView", nullptr, oneInFront, "45,5", ret, azimuth, 45.5 * pi / 180.0, positionGesture},
        {"ElevationLabelView", nullptr, oneInFront, "30", ret, elevation, pi / 6.0, positionGesture},
        {"ElevationLabelView", nullptr, oneInFront, "up", ret, elevation, 0.0, 0},
        {"RadiusLabelView", nullptr, oneInFront, "2", ret, radius, 2.0, positionGesture},
        {"RadiusLabelView", nullptr, oneInFront, "1,5", ret, radius, 1.5, positionGesture},
        {"RadiusLabelView", nullptr, oneInFront, "-1", ret, radius, 0.0, positionGesture},
        {"RadiusLabelView", nullptr, oneInFront, "", esc, radius, 1.0, 0},
    };

    for (const auto& c : cases)
    {
        // Names the case by type and text for the failure messages.
        const auto name = juce::String (c.type) + " \"" + c.text + "\"";
        LabelBench bench (c.type, c.paramId);
        c.setup (bench.manager);
        bench.log.clear();

        bench.type (c.text, c.closingKey);

        EXPECT_NEAR (c.read (bench.manager), c.expected, 1.0e-3) << name;
        EXPECT_EQ (bench.log.countKind ("begin"), c.gestureParameters) << name;
        EXPECT_EQ (bench.log.countKind ("end"), c.gestureParameters) << name;
        EXPECT_TRUE (bench.log.everySetIsFramed()) << name;
        // A refused text must write no events at all, not merely unframed ones.
        if (c.gestureParameters == 0)
            EXPECT_TRUE (bench.log.events.empty()) << name;
    }
}

TEST (LabelViewOnScreen, TheTextShownFollowsTheValue)
{
    struct Case
    {
        const char* type;
        const char* paramId;
        Preset setup;
        const char* expectedText;
    };
    const auto position = [] (float x, float y, float z)
    {
        return [=] (ApvtsManager& m)
        {
            m.setValue (ParameterIds::x, x);
            m.setValue (ParameterIds::y, y);
            m.setValue (ParameterIds::z, z);
        };
    };
    // Radians show as whole degrees, so -pi reads "-180". Elevation -2 rad is about -114.6 degrees
    // and is shown as 245, which is 360 more. Radius sqrt 2 reads "1.41".
    const Case cases[]{
        {"GenericLabelView", ParameterIds::masterGain, setParameter (ParameterIds::masterGain, 3.0f), "3.0dB"},
        {"GenericLabelView",
         ParameterIds::distanceGainAttStart,
         setParameter (ParameterIds::distanceGainAttStart, 2.5f),
         "2.50"},
        {"RadianLabelView", ParameterIds::yaw, setParameter (ParameterIds::yaw, static_cast<float> (pi / 2.0)), "90"},
        {"RadianLabelView", ParameterIds::roll, setParameter (ParameterIds::roll, static_cast<float> (-pi)), "-180"},
        {"ScaleLabelView", ParameterIds::depth, setParameter (ParameterIds::depth, 2.0f), "2.0"},
        {"AzimuthLabelView", nullptr, position (1.0f, 0.0f, 0.0f), "90"},
        {"AzimuthLabelView", nullptr, position (-1.0f, -1.0f, 0.0f), "-135"},
        {"ElevationLabelView", nullptr, position (0.0f, 0.0f, 1.0f), "90"},
        {"ElevationLabelView", nullptr, position (0.0f, 1.0f, -1.0f), "-45"},
        {"ElevationLabelView",
         nullptr,
         [] (ApvtsManager& m)
         {
             m.setValue (ParameterIds::y, 1.0f);
             m.setElevation (-2.0f);
         },
         "245"},
        {"RadiusLabelView", nullptr, position (1.0f, 1.0f, 0.0f), "1.41"},
        {"RadiusLabelView", nullptr, position (0.0f, 0.0f, 0.0f), "0.00"},
    };

    for (const auto& c : cases)
    {
        LabelBench bench (c.type, c.paramId);
        // Set before the preset so that the active text is already in the script's colour when it
        // appears.
        bench.setProperty ("color", "ffff9898");
        c.setup (bench.manager);

        // The text is refreshed on the label's timer, so the test waits for it.
        EXPECT_TRUE (bench.waitForText (c.expectedText))
            << c.type << " shows \"" << bench.label->getLabel().getText() << "\", not \"" << c.expectedText << "\"";
        EXPECT_EQ (bench.textColour(), juce::Colour (0xffff9898))
            << c.type << ": active values take the script's colour";
    }
}

TEST (LabelViewOnScreen, AnInactiveValueShowsGreyAndIgnoresTheMouse)
{
    struct Case
    {
        const char* type;
        const char* paramId;
        int inputConfig;
    };
    const Case cases[]{
        {"RadianLabelView", ParameterIds::yaw, ChannelConfigId::monoInput},
        {"ScaleLabelView", ParameterIds::width, ChannelConfigId::monoInput},
        {"ScaleLabelView", ParameterIds::height, ChannelConfigId::stereo},
    };

    for (const auto& c : cases)
    {
        LabelBench bench (c.type, c.paramId, c.inputConfig);
        bench.setProperty ("color", "ffff9898");
        // The grey must win over the script's colour while the value is inactive.
        ASSERT_TRUE (pumpUntil ([&] { return bench.textColour() == juce::Colour (0xff888888); })) << c.type;

        bench.dragBy (0, -40);
        bench.turnWheel (1.0f);
        bench.click (ctrl);
        bench.click();

        // Drag, wheel, Ctrl-click and a plain click together produce no parameter events.
        EXPECT_TRUE (bench.log.events.empty()) << c.type;
        EXPECT_FALSE (bench.label->isEditing()) << c.type;
    }
}

TEST (LabelViewOnScreen, AnIdThatNamesNoParameterShowsNothingAndDoesNothing)
{
    for (const auto* type : {"GenericLabelView", "RadianLabelView", "ScaleLabelView"})
    {
        LabelBench bench (type, ParameterIds::masterGain);
        // Confirms the label is live on a real id before it is retargeted to an unknown one.
        ASSERT_TRUE (bench.waitForText ("0.0dB")) << type;
        bench.setProperty ("paramId", "NoSuchParameter");
        // Both links are on, so a linked write would also appear in the log if the label wrote
        // anything.
        bench.manager.setBoolValue (ParameterIds::widthHeightLink, true);
        bench.manager.setBoolValue (ParameterIds::heightDepthLink, true);
        bench.log.clear();

        // An unknown id shows empty text in grey.
        EXPECT_TRUE (bench.waitForText ({})) << type;
        EXPECT_EQ (bench.textColour(), juce::Colour (0xff888888)) << type;

        bench.dragBy (0, -40);
        bench.turnWheel (1.0f);
        bench.click (ctrl);
        bench.click();

        EXPECT_TRUE (bench.log.events.empty()) << type;
        EXPECT_FALSE (bench.label->isEditing()) << type;
    }
}

TEST (LabelViewOnScreen, ANewParamIdRetargetsTheLabelAndAnEmptyOneIsIgnored)
{
    LabelBench bench ("GenericLabelView");
    bench.applyProperties();
    // Gives the label's timer time to run; the text stays empty because there is no id yet.
    pumpFor (100);
    EXPECT_EQ (bench.label->getLabel().getText(), juce::String()) << "no refresh before the first id";

    bench.setProperty ("paramId", ParameterIds::masterGain);
    EXPECT_TRUE (bench.waitForText ("0.0dB"));

    bench.setProperty ("paramId", ParameterIds::distanceGainAttStart);
    EXPECT_TRUE (bench.waitForText ("1.00"));
    // The empty id is ignored, so the label stays on distanceGainAttStart. Dragging 40 px down is
    // 20 steps of 0.025, taking it from 1.0 to 0.5.
    bench.setProperty ("paramId", "");
    bench.dragBy (0, 40);

    EXPECT_NEAR (bench.manager.getValue (ParameterIds::distanceGainAttStart), 0.5f, 1.0e-4f);
    // Masterrain, the label's earlier target, is left untouched by the drag.
    EXPECT_FLOAT_EQ (bench.manager.getValue (ParameterIds::masterGain), 0.0f);
    EXPECT_TRUE (bench.waitForText ("0.50"));
}

TEST (LabelViewOnScreen, TheRefreshLeavesTextBeingTypedAlone)
{
    LabelBench bench ("GenericLabelView", ParameterIds::masterGain);
    ASSERT_TRUE (bench.waitForText ("0.0dB"));

    bench.click();
    ASSERT_NE (bench.editor(), nullptr);
    bench.editor()->setText ("7", false);
    // The value changes while the user types, and 150 ms of pumping lets the label's timer tick
    // over the open editor.
    bench.manager.setValue (ParameterIds::masterGain, 1.0f);
    pumpFor (150);

    ASSERT_NE (bench.editor(), nullptr) << "the refresh did not close the editor";
    EXPECT_EQ (bench.editor()->getText(), "7");

    bench.editor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The typed 7 replaces the value set while typing once Return commits it.
    EXPECT_TRUE (bench.waitForText ("7.0dB"));
}

TEST (LabelViewOnScreen, ScriptPropertiesReachTheLabel)
{
    LabelBench bench ("RadiusLabelView");
    // With no font-scale property, the font height is 0.335 times the view's height.
    EXPECT_NEAR (bench.label->getLabel().getFont().getHeight(), LabelBench::height * 0.335f, 1.0e-3f);

    bench.setProperty ("background-color", "ff202428");
    bench.setProperty ("font-scale", 0.5);
    EXPECT_EQ (bench.label->getLabel().findColour (juce::Label::backgroundColourId), juce::Colour (0xff202428));
    EXPECT_NEAR (bench.label->getLabel().getFont().getHeight(), LabelBench::height * 0.5f, 1.0e-3f);

    // A scale that is no finite number is ignored.
    for (const auto bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    {
        bench.setProperty ("font-scale", bad);
        EXPECT_NEAR (bench.label->getLabel().getFont().getHeight(), LabelBench::height * 0.5f, 1.0e-3f) << bad;
    }

    bench.view->setSize (LabelBench::width, 40);
    EXPECT_EQ (bench.label->getLabel().getBounds(), juce::Rectangle<int> (0, 0, LabelBench::width, 40));
    // After the resize the label fills the view, and the font follows the new height at the last
    // good scale: 0.5 x 40 = 20.
    EXPECT_NEAR (bench.label->getLabel().getFont().getHeight(), 20.0f, 1.0e-3f);
    EXPECT_EQ (bench.label->getLabel().getJustificationType(), juce::Justification (juce::Justification::centred));
}

TEST (LabelViewOnScreen, ALabelDestroyedWhileTypingOrPollingLeavesNothingBehind)
{
    for (const auto* type : {"GenericLabelView", "AzimuthLabelView"})
    {
        // Held by pointer so the bench and its log stay alive after the view is reset.
        auto bench = std::make_unique<LabelBench> (type, ParameterIds::masterGain);
        bench->click();
        ASSERT_TRUE (bench->label->isEditing()) << type;
        bench->view.reset();
        // Cleared after the view is destroyed, so only writes that arrive later are counted.
        bench->log.clear();

        // No tick and no late commit may reach the destroyed view.
        pumpFor (100);
        // Any late timer tick or commit from the open editor would show up here as an event.
        EXPECT_TRUE (bench->log.events.empty()) << type;
    }
}
