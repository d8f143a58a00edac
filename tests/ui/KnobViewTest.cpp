#include "ui/KnobView.h"

#include "core/ApvtsManager.h"
#include "core/ChannelConfigs.h"
#include "core/ParameterIds.h"
#include "plugin/DodarirAudioProcessor.h"
#include "support/MessageLoop.h"
#include "ui/AzimuthKnobView.h"
#include "ui/ElevationKnobView.h"
#include "ui/NativeViewRegistry.h"
#include "ui/RadiusKnobView.h"

#include <BinaryData.h>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <typeinfo>

using namespace zozavodi;

namespace
{
constexpr double pi = 3.141592653589793;
constexpr int knobSize = 128;

double degrees (double radians)
{
    return radians * 180.0 / pi;
}

const NativeViewType& viewType (const juce::String& name)
{
    for (const auto& type : getNativeViewTypes())
        if (name == type.name)
            return type;
    throw std::invalid_argument ("no view type " + name.toStdString());
}

juce::Image picture (const juce::String& word)
{
    if (word == "pink")
        return juce::ImageCache::getFromMemory (BinaryData::KnobIndicatorPink_png,
                                                BinaryData::KnobIndicatorPink_pngSize);
    if (word == "green")
        return juce::ImageCache::getFromMemory (BinaryData::KnobIndicatorGreen_png,
                                                BinaryData::KnobIndicatorGreen_pngSize);
    if (word == "yellow")
        return juce::ImageCache::getFromMemory (BinaryData::KnobIndicatorYellow_png,
                                                BinaryData::KnobIndicatorYellow_pngSize);
    if (word == "purple")
        return juce::ImageCache::getFromMemory (BinaryData::KnobIndicatorPurple_png,
                                                BinaryData::KnobIndicatorPurple_pngSize);
    return juce::ImageCache::getFromMemory (BinaryData::KnobIndicatorGray_png, BinaryData::KnobIndicatorGray_pngSize);
}

// One knob as the script makes it: built by its registered factory, laid out, with its script
// properties applied by a paint. The timer's tick is run directly, so each step is deterministic.
class KnobBench
{
public:
    explicit KnobBench (const juce::String& type, int inputConfig = ChannelConfigId::stereo)
    {
        manager.setChannelConfig (0, inputConfig);
        if (manager.getCurrentChannelConfig (0) != inputConfig)
            throw std::logic_error ("input configuration " + std::to_string (inputConfig) + " not taken");

        auto pair = viewType (type).factory (context);
        shadow = std::move (pair.second);
        view.reset (pair.first.release());
        knob = dynamic_cast<KnobView*> (view.get());
        if (knob == nullptr)
            throw std::logic_error (type.toStdString() + " built no knob view");
        view->setBounds (0, 0, knobSize, knobSize);
    }

    // The knob reads its properties when it paints; the tick then applies them.
    juce::Image setProperties (std::initializer_list<std::pair<const char*, juce::var>> properties)
    {
        for (const auto& [name, value] : properties)
            view->setProperty (name, value);
        paint();
        knob->refresh();
        return paint();
    }

    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, knobSize, knobSize, true);
        juce::Graphics g (image);
        view->paintEntireComponent (g, false);
        return image;
    }

    juce::Image refreshAndPaint()
    {
        knob->refresh();
        return paint();
    }

    // The indicator's rotation from its transform, in degrees clockwise from 12 o'clock.
    double indicatorDegrees() const
    {
        const auto t = knob->getIndicator().getTransform();
        return degrees (std::atan2 (static_cast<double> (t.mat10), static_cast<double> (t.mat00)));
    }

    bool shows (const juce::String& word) const { return knob->getIndicator().getImage() == picture (word); }

    DodarirAudioProcessor processor;
    ApvtsManager& manager = *processor.getApvtsManager();
    juce::OpenGLContext openGLContext;
    NativeViewContext context{&manager, processor, openGLContext};
    std::unique_ptr<blueprint::ShadowView> shadow;
    std::unique_ptr<blueprint::View> view;
    KnobView* knob = nullptr;
};

// The direction of the opaque mark in a painted knob, in degrees clockwise from 12 o'clock, from
// the centroid of its opaque pixels.
double markDegrees (const juce::Image& image)
{
    double weight = 0.0, sumX = 0.0, sumY = 0.0;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto alpha = image.getPixelAt (x, y).getAlpha();
            if (alpha > 128)
                weight += alpha, sumX += alpha * (x + 0.5), sumY += alpha * (y + 0.5);
        }
    }
    if (weight == 0.0)
        return std::nan ("");
    const auto dx = sumX / weight - image.getWidth() * 0.5;
    const auto dy = sumY / weight - image.getHeight() * 0.5;
    return degrees (std::atan2 (dx, -dy));
}

// Alpha of the painted knob at a point on the mark's circle (the mark lies about 45 pixels out
// from the centre at this size) in a direction given in degrees clockwise from 12 o'clock.
int alphaAtDirection (const juce::Image& image, double directionDegrees)
{
    const auto a = directionDegrees * pi / 180.0;
    const auto x = juce::roundToInt (knobSize * 0.5 + 45.0 * std::sin (a));
    const auto y = juce::roundToInt (knobSize * 0.5 - 45.0 * std::cos (a));
    return image.getPixelAt (x, y).getAlpha();
}

double angleDifference (double a, double b)
{
    return std::abs (std::remainder (a - b, 360.0));
}
} // namespace

TEST (KnobAngle, StartAndEndMapPositionsOntoAClockwiseArc)
{
    struct Case
    {
        float start, end, position;
        double expectedDegrees;
    };
    const Case cases[]{
        {-180.0f, 180.0f, 0.5f, 0.0},
        {-180.0f, 180.0f, 0.0f, -180.0f},
        {-180.0f, 180.0f, 1.0f, 180.0},
        // Equal angles: a full turn.
        {90.0f, 90.0f, 0.0f, 90.0},
        {90.0f, 90.0f, 0.25f, 180.0},
        {90.0f, 90.0f, 0.5f, 270.0},
        {90.0f, 90.0f, 0.75f, 360.0},
        {0.0f, 0.0f, 1.0f, 360.0},
        {-135.0f, 135.0f, 0.0f, -135.0},
        {-135.0f, 135.0f, 0.5f, 0.0},
        {-135.0f, 135.0f, 1.0f, 135.0},
        // Start above end: the arc runs through 360 - (start - end) degrees.
        {150.0f, -150.0f, 0.0f, 150.0},
        {150.0f, -150.0f, 0.5f, 180.0},
        {150.0f, -150.0f, 1.0f, 210.0},
        // Positions are not clamped.
        {-135.0f, 135.0f, 1.5f, 270.0},
        {-135.0f, 135.0f, -0.5f, -270.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (degrees (KnobView::angleRadiansFor (c.start, c.end, c.position)), c.expectedDegrees, 1.0e-3)
            << c.start << " to " << c.end << " at " << c.position;
}

TEST (KnobView, ScriptAnglesArriveAsTextAndTurnTheIndicator)
{
    KnobBench bench ("KnobView");
    bench.manager.setValueNotifyingHost (ParameterIds::width, 0.25f);

    // Before the script's angles the knob sweeps from -135 to 135 degrees.
    bench.setProperties ({{"paramId", ParameterIds::width}});
    EXPECT_NEAR (bench.indicatorDegrees(), -67.5, 0.1);

    const std::tuple<const char*, const char*, double> cases[]{
        {"-180", "180", -90.0},
        {"90", "90", 180.0},
        {"150", "-150", 165.0},
        {"-135", "135", -67.5},
    };
    for (const auto& [start, end, expected] : cases)
    {
        bench.setProperties ({{"paramId", ParameterIds::width}, {"start", start}, {"end", end}});
        EXPECT_LT (angleDifference (bench.indicatorDegrees(), expected), 0.1) << start << " to " << end;
    }
}

TEST (KnobView, PositionOfEachTypeFollowsItsValue)
{
    struct Case
    {
        const char* type;
        const char* paramId; // nullptr: none sent
        std::function<void (ApvtsManager&)> setup;
        float expected;
    };
    const auto at = [] (double x, double y, double z) { return [=] (ApvtsManager& m) { m.setPosition ({x, y, z}); }; };
    const auto width = [] (float normalised)
    { return [=] (ApvtsManager& m) { m.setValueNotifyingHost (ParameterIds::width, normalised); }; };
    const Case cases[]{
        {"KnobView", ParameterIds::width, width (0.0f), 0.0f},
        {"KnobView", ParameterIds::width, width (0.3f), 0.3f},
        {"KnobView", ParameterIds::width, width (1.0f), 1.0f},
        // Without a parameter, or with an id that names none, the knob rests at its start.
        {"KnobView", nullptr, width (0.3f), 0.0f},
        {"KnobView", "NoSuchParameter", width (0.3f), 0.0f},
        // The angles run from -pi at position 0 to pi at 1.
        {"AzimuthKnobView", nullptr, at (0, 1, 0), 0.5f},
        {"AzimuthKnobView", nullptr, at (1, 0, 0), 0.75f},
        {"AzimuthKnobView", nullptr, at (-1, 0, 0), 0.25f},
        {"AzimuthKnobView", nullptr, at (0, -1, 0), 1.0f},
        {"AzimuthKnobView", nullptr, at (-1, -1, 0), 0.125f},
        {"ElevationKnobView", nullptr, at (1, 0, 0), 0.5f},
        {"ElevationKnobView", nullptr, at (0, 0, 1), 0.75f},
        {"ElevationKnobView", nullptr, at (0, 0, -1), 0.25f},
        {"ElevationKnobView", nullptr, at (0, 2, 2), 0.625f},
        {"RadiusKnobView", nullptr, at (0, 0, 0), 0.0f},
        {"RadiusKnobView", nullptr, at (0, 2.6, 0), 0.5f},
        // The room's corner sits just below the end.
        {"RadiusKnobView", nullptr, at (3, 3, 3), static_cast<float> (std::sqrt (27.0) / 5.2)},
    };
    for (const auto& c : cases)
    {
        KnobBench bench (c.type);
        // A moved value reaches a knob that is already running.
        bench.setProperties ({{"start", "-180"}, {"end", "180"}});
        if (c.paramId != nullptr)
            bench.setProperties ({{"paramId", c.paramId}});
        c.setup (bench.manager);
        bench.refreshAndPaint();

        EXPECT_NEAR (bench.knob->getNormalisedPosition(), c.expected, 1.0e-4)
            << c.type << " " << (c.paramId ? c.paramId : "");
        EXPECT_LT (angleDifference (bench.indicatorDegrees(), -180.0 + 360.0 * c.expected), 0.05) << c.type;
    }
    EXPECT_LT (std::sqrt (27.0) / 5.2, 1.0);
}

TEST (KnobView, ElevationOverThePoleKeepsTurning)
{
    KnobBench bench ("ElevationKnobView");
    bench.setProperties ({{"start", "90"}, {"end", "90"}});

    // Past the zenith the elevation runs on beyond pi/2, so the position passes 0.75.
    bench.manager.setPosition ({0.0, 1.0, 0.0});
    bench.manager.setElevation (2.0f);
    bench.refreshAndPaint();
    EXPECT_NEAR (bench.knob->getNormalisedPosition(), (2.0 + pi) / (2.0 * pi), 1.0e-3);
}

TEST (KnobView, IndicatorPictureFollowsTheColourWordAndTheActivity)
{
    struct Case
    {
        const char* type;
        const char* paramId;
        int inputConfig;
        std::vector<const char*> colourWords; // sent one after the other
        const char* expected;
    };
    const Case cases[]{
        {"KnobView", ParameterIds::width, ChannelConfigId::stereo, {"pink"}, "pink"},
        {"KnobView", ParameterIds::width, ChannelConfigId::stereo, {"green"}, "green"},
        {"KnobView", ParameterIds::width, ChannelConfigId::stereo, {"yellow"}, "yellow"},
        {"KnobView", ParameterIds::width, ChannelConfigId::stereo, {"purple"}, "purple"},
        {"KnobView", ParameterIds::width, ChannelConfigId::stereo, {"gray"}, "gray"},
        {"KnobView", ParameterIds::width, ChannelConfigId::stereo, {}, "gray"},
        // A word outside the list keeps the picture shown: gray at first, the last good one later.
        {"KnobView", ParameterIds::width, ChannelConfigId::stereo, {"orange"}, "gray"},
        {"KnobView", ParameterIds::width, ChannelConfigId::stereo, {"Pink"}, "gray"},
        {"KnobView", ParameterIds::width, ChannelConfigId::stereo, {"yellow", "orange"}, "yellow"},
        {"KnobView", ParameterIds::width, ChannelConfigId::stereo, {"yellow", ""}, "yellow"},
        // Inactive values are gray whatever the word: width needs more than one input channel.
        {"KnobView", ParameterIds::width, ChannelConfigId::monoInput, {"green"}, "gray"},
        // An id that names no parameter is inactive, as its label shows it.
        {"KnobView", "NoSuchParameter", ChannelConfigId::stereo, {"green"}, "gray"},
        {"KnobView", "", ChannelConfigId::stereo, {"green"}, "gray"},
        // The offset is active for both inputs the plug-in takes.
        {"AzimuthKnobView", nullptr, ChannelConfigId::stereo, {"pink"}, "pink"},
        {"ElevationKnobView", nullptr, ChannelConfigId::monoInput, {"pink"}, "pink"},
        {"RadiusKnobView", nullptr, ChannelConfigId::monoInput, {"yellow"}, "yellow"},
    };
    for (const auto& c : cases)
    {
        KnobBench bench (c.type, c.inputConfig);
        if (c.paramId != nullptr)
            bench.setProperties ({{"paramId", c.paramId}});
        for (const auto* word : c.colourWords)
            bench.setProperties ({{"knobColor", word}});
        EXPECT_TRUE (bench.shows (c.expected))
            << c.type << " " << (c.paramId ? c.paramId : "") << " in " << c.inputConfig << " after "
            << (c.colourWords.empty() ? "nothing" : c.colourWords.back());
    }
}

TEST (KnobView, ColourFollowsAChangeOfActivity)
{
    KnobBench bench ("KnobView");
    bench.setProperties ({{"paramId", ParameterIds::width}, {"knobColor", "green"}});
    ASSERT_TRUE (bench.shows ("green"));

    bench.manager.setChannelConfig (0, ChannelConfigId::monoInput);
    bench.refreshAndPaint();
    EXPECT_TRUE (bench.shows ("gray"));

    bench.manager.setChannelConfig (0, ChannelConfigId::stereo);
    bench.refreshAndPaint();
    EXPECT_TRUE (bench.shows ("green"));
}

TEST (KnobView, PaintedMarkPointsWhereTheValueIs)
{
    struct Case
    {
        const char* type;
        std::function<void (ApvtsManager&)> setup;
        double expectedDegrees;
    };
    const auto width = [] (float normalised)
    { return [=] (ApvtsManager& m) { m.setValueNotifyingHost (ParameterIds::width, normalised); }; };
    const auto at = [] (double x, double y, double z) { return [=] (ApvtsManager& m) { m.setPosition ({x, y, z}); }; };
    const Case cases[]{
        {"KnobView", width (0.5f), 0.0},
        {"KnobView", width (0.0f), -135.0},
        {"KnobView", width (1.0f), 135.0},
        {"KnobView", width (2.0f / 3.0f), 45.0},
        // With -180 to 180 the azimuth knob points as the source lies seen from above.
        {"AzimuthKnobView", at (0, 1, 0), 0.0},
        {"AzimuthKnobView", at (1, 0, 0), 90.0},
        {"AzimuthKnobView", at (0, -1, 0), 180.0},
        {"AzimuthKnobView", at (-1, 0, 0), -90.0},
    };
    for (const auto& c : cases)
    {
        KnobBench bench (c.type);
        const bool isAzimuth = juce::String (c.type) == "AzimuthKnobView";
        bench.setProperties ({{"paramId", isAzimuth ? juce::var() : juce::var (ParameterIds::width)},
                              {"start", isAzimuth ? "-180" : "-135"},
                              {"end", isAzimuth ? "180" : "135"},
                              {"knobColor", "green"}});
        c.setup (bench.manager);
        const auto image = bench.refreshAndPaint();

        const auto mark = markDegrees (image);
        ASSERT_FALSE (std::isnan (mark)) << c.type << ": no mark painted";
        EXPECT_LT (angleDifference (mark, c.expectedDegrees), 3.0) << c.type << " mark at " << mark;
        EXPECT_GT (alphaAtDirection (image, c.expectedDegrees), 128) << c.type << " at " << c.expectedDegrees;
        EXPECT_EQ (alphaAtDirection (image, c.expectedDegrees + 90.0), 0) << c.type;
        EXPECT_EQ (alphaAtDirection (image, c.expectedDegrees + 180.0), 0) << c.type;

        // The mark keeps its colour when turned.
        const auto centre = juce::Point<double> (knobSize * 0.5, knobSize * 0.5);
        const auto a = c.expectedDegrees * pi / 180.0;
        const auto colour = image.getPixelAt (juce::roundToInt (centre.x + 45.0 * std::sin (a)),
                                              juce::roundToInt (centre.y - 45.0 * std::cos (a)));
        EXPECT_GT (colour.getGreen(), colour.getRed()) << c.type;
        EXPECT_GT (colour.getGreen(), colour.getBlue()) << c.type;
    }
}

TEST (KnobView, BadScriptValuesLeaveADefinedKnob)
{
    KnobBench bench ("KnobView");
    bench.manager.setValueNotifyingHost (ParameterIds::width, 0.5f);
    bench.setProperties ({{"paramId", ParameterIds::width}, {"start", "-90"}, {"end", "90"}, {"knobColor", "green"}});
    ASSERT_NEAR (bench.indicatorDegrees(), 0.0, 0.1);

    // Text that holds no number reads as 0, as the script's own conversion has it.
    bench.setProperties ({{"start", "left"}, {"end", "90"}});
    EXPECT_NEAR (bench.indicatorDegrees(), 45.0, 0.1);

    // An angle that is no number leaves the indicator where it was.
    bench.setProperties ({{"start", std::numeric_limits<double>::quiet_NaN()}});
    EXPECT_NEAR (bench.indicatorDegrees(), 45.0, 0.1);
    bench.setProperties ({{"end", std::numeric_limits<double>::infinity()}, {"start", "0"}});
    EXPECT_NEAR (bench.indicatorDegrees(), 45.0, 0.1);
    EXPECT_TRUE (bench.shows ("green"));

    // A knob of no size paints nothing and does not fail.
    bench.view->setBounds (0, 0, 0, 0);
    bench.refreshAndPaint();
}

TEST (KnobView, TimerRefreshesUntilTheViewIsGone)
{
    KnobBench bench ("KnobView");
    bench.view->setProperty ("paramId", ParameterIds::width);
    bench.view->setProperty ("knobColor", "purple");
    bench.paint();

    // Nothing but the knob's own timer applies the colour here.
    EXPECT_TRUE (pumpUntil ([&] { return bench.shows ("purple"); }, 2000));

    // The timer stops with the view: a later tick would run on freed memory.
    bench.view.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
}

TEST (KnobView, TakesNoMouseOfItsOwn)
{
    KnobBench bench ("KnobView");
    bench.view->setVisible (true);
    // The indicator lets the mouse through to the view, whose generic events the script may use.
    bool clicks = true, childClicks = true;
    bench.knob->getIndicator().getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_EQ (bench.view->getComponentAt (knobSize / 2, 20), bench.view.get());
}

TEST (KnobViewRegistry, KnobTypesBuildTheirViewsAndStandInsWithoutAManager)
{
    DodarirAudioProcessor processor;
    juce::OpenGLContext openGLContext;
    NativeViewContext withManager{processor.getApvtsManager(), processor, openGLContext};
    NativeViewContext withoutManager{nullptr, processor, openGLContext};

    const std::pair<size_t, std::function<bool (blueprint::View*)>> cases[]{
        {7, [] (blueprint::View* v) { return typeid (*v) == typeid (KnobView); }},
        {20, [] (blueprint::View* v) { return dynamic_cast<AzimuthKnobView*> (v) != nullptr; }},
        {21, [] (blueprint::View* v) { return dynamic_cast<ElevationKnobView*> (v) != nullptr; }},
        {22, [] (blueprint::View* v) { return dynamic_cast<RadiusKnobView*> (v) != nullptr; }},
    };
    for (const auto& [index, isOfItsClass] : cases)
    {
        const auto& type = getNativeViewTypes()[index];
        auto built = type.factory (withManager);
        ASSERT_NE (built.first, nullptr) << type.name;
        EXPECT_TRUE (isOfItsClass (built.first.get())) << type.name;
        EXPECT_EQ (built.second->getAttachedView(), built.first.get()) << type.name;

        auto standIn = type.factory (withoutManager);
        ASSERT_NE (standIn.first, nullptr) << type.name;
        EXPECT_EQ (dynamic_cast<KnobView*> (standIn.first.get()), nullptr) << type.name;
    }
}
